/*
 * Implements the "similar" command. It reads the project file and the optional distance and check
 * flags, opens the library, groups look-alike pictures with FindSimilarPictures, and prints each
 * group as one JSON array or as tab-separated rows. Groups and ranks are printed from 1, and the
 * first member of a group is the one flagged "best" in JSON. With --check-extra it then passes the
 * same grouping to CheckAllButBest and reports how many items were checked. A search that yields
 * no result exits as cancelled before anything is printed.
 */
#include <ostream>
#include <string>

#include "cli/cli_library.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/listing.h"
#include "library/similar_pictures.h"
#include "platform/prompter.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// -1 stands for no distance (a pair known to belong together without a hash).
int DistanceCell(const SimilarPictures& similar, const std::vector<std::size_t>& group, std::size_t member)
{
    return similar.DistanceToBest(group, member).value_or(-1);
}

void PrintGroups(const CliContext& context, const SimilarPictures& similar)
{
    if (context.format == OutputFormat::Json)
    {
        JsonWriter json;
        json.BeginArray();
        for (std::size_t g = 0; g < similar.groups.size(); ++g)
        {
            const auto& group = similar.groups[g];
            // Group numbers are printed 1-based while g counts from 0; "pictures" holds the
            // group's members in rank order.
            json.BeginObject().Field("group", g + 1).Key("pictures").BeginArray();
            for (std::size_t rank = 0; rank < group.size(); ++rank)
            {
                // A group holds indexes into similar.pictures, not picture ids, so group[rank]
                // picks the record to print.
                const PictureRecord& p = similar.pictures[group[rank]];
                json.BeginObject()
                    .Field("id", p.id)
                    .Field("savedName", FieldText(p.savedName))
                    .Field("fileName", FieldText(p.fileName))
                    .Field("size", p.size)
                    .Field("width", p.width)
                    .Field("height", p.height)
                    .Field("state", p.state)
                    .Field("best", rank == 0)
                    .Field("distance", DistanceCell(similar, group, group[rank]))
                    .EndObject();
            }
            json.EndArray().EndObject();
        }
        json.EndArray();
        *context.out << json.Text() << '\n';
        return;
    }
    *context.out << "group\trank\tid\tsize\twidth\theight\tdistance\tfileName\tsavedName\n";
    for (std::size_t g = 0; g < similar.groups.size(); ++g)
    {
        const auto& group = similar.groups[g];
        for (std::size_t rank = 0; rank < group.size(); ++rank)
        {
            const PictureRecord& p = similar.pictures[group[rank]];
            *context.out << g + 1 << '\t' << rank + 1 << '\t' << p.id << '\t' << p.size << '\t' << p.width << '\t'
                         << p.height << '\t' << DistanceCell(similar, group, group[rank]) << '\t'
                         << ListingCell(FieldText(p.fileName)) << '\t' << ListingCell(FieldText(p.savedName)) << '\n';
        }
    }
}
} // namespace

int RunSimilar(CliContext& context, Args& args)
{
    const auto file = args.TakePositional();
    const auto distanceText = args.TakeValue("--distance");
    const bool checkExtra = args.TakeFlag("--check-extra");
    // A leftover argument is itself the usage message. The generic "needs PROJECT.FRP" text
    // appears only when nothing is left over and the file is missing.
    if (const auto leftover = args.Leftover(); !leftover.empty() || !file)
        return context.Usage(leftover.empty() ? "similar needs PROJECT.FRP" : leftover);
    int distance = kDefaultSimilarDistance;
    if (distanceText)
    {
        const auto value = ParseInteger(*distanceText);
        // An unparsable text gives no value and gets the same message as an out-of-range one. The
        // range check runs on the parsed integer before the narrowing cast, so a huge value is
        // refused rather than wrapped.
        if (!value || *value < 0 || *value > kMaxSimilarDistance)
            return context.Usage("--distance takes a number from 0 to " + std::to_string(kMaxSimilarDistance) +
                                 ", got " + *distanceText);
        distance = static_cast<int>(*value);
    }

    CliLibrary library(context);
    // Hashes made here are written to the hash file, and --check-extra writes check marks: both change it.
    if (!library.Open(*file))
        return kExitFailed;
    TerminalProgress& progress = library.Progress();
    const auto similar =
        FindSimilarPictures(library.Pictures(), distance, KnownPreviewPairs(library.Pictures()), progress);
    // The progress display is ended before the result is checked, so it is closed on a cancelled
    // search as well as on a finished one.
    progress.End();
    if (!similar)
        return kExitCancelled;
    PrintGroups(context, *similar);
    // This count goes to the error stream, so it never mixes into the JSON or the rows on the
    // output stream.
    if (similar->withoutHash > 0)
        *context.err << similar->withoutHash << " pictures have no thumbnail to compare.\n";
    if (!checkExtra)
        return kExitOk;
    // The check marks come from the grouping just printed, so they match the listing the user saw.
    const KeepBestResult result = CheckAllButBest(library.Library(), *similar);
    library.Library().prompter.ShowMessage("Checked " + std::to_string(result.checked) + " items.");
    if (result.failed > 0)
        return context.Fail("Can't write the picture database.");
    return kExitOk;
}

} // namespace fotorake
