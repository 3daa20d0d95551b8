/*
 * Searches a project's pictures from the command line. RunSearch builds SearchCriteria from the
 * options and refuses a search with no criterion. It opens the library for reading and stores the
 * criteria in the settings. It then runs SearchPictures with terminal progress and prints the
 * results in the Search view's remembered order, narrowed by --kind when one is given.
 */
#include <ctime>
#include <limits>
#include <ostream>

#include "cli/cli_library.h"
#include "cli/commands.h"
#include "cli/kind_filter.h"
#include "cli/picture_listing.h"
#include "library/picture_search.h"
#include "library/remembered_order.h"
#include "library/search_criteria.h"
#include "model/picture_library.h"
#include "model/picture_record_list.h"
#include "model/profile_list.h"

namespace fotorake
{

namespace
{
// Pairs a date option with the SearchCriteria member it fills, through a pointer to member, so one
// loop handles all four date options.
struct DateFlag
{
    const char* flag;
    std::optional<std::time_t> SearchCriteria::*field;
};

constexpr DateFlag kDateFlags[] = {
    {"--created-after", &SearchCriteria::createdAfter},
    {"--created-before", &SearchCriteria::createdBefore},
    {"--downloaded-after", &SearchCriteria::downloadedAfter},
    {"--downloaded-before", &SearchCriteria::downloadedBefore},
};

// The index of the profile among the entries the search offers (every profile after the root one).
std::optional<std::int64_t> ProfileEntryOf(const ProfileList& profiles, std::int32_t id)
{
    const auto records = profiles.Records();
    // The loop starts at 1 to skip the root profile, so the record at index 3 becomes entry 2.
    for (std::size_t i = 1; i < records.size(); ++i)
    {
        if (records[i].id == id)
            return static_cast<std::int64_t>(i - 1);
    }
    return std::nullopt;
}
} // namespace

int RunSearch(CliContext& context, Args& args)
{
    const auto file = args.TakePositional();
    SearchCriteria criteria;
    // A missing text option becomes an empty string before CutSearchText.
    criteria.url = CutSearchText(args.TakeValue("--url").value_or(""));
    criteria.fileName = CutSearchText(args.TakeValue("--file-name").value_or(""));
    criteria.notes = CutSearchText(args.TakeValue("--notes").value_or(""));
    const auto profile = args.TakeValue("--profile");
    criteria.onlyChecked = args.TakeFlag("--only-checked");
    const auto kind = args.TakeValue("--kind");
    for (const DateFlag& date : kDateFlags)
    {
        if (const auto text = args.TakeValue(date.flag))
        {
            // The date is read as local midnight of YYYY-MM-DD; text that doesn't parse leaves the
            // member empty and gives a usage error.
            criteria.*date.field = LocalMidnight(*text);
            if (!(criteria.*date.field))
                return context.Usage(std::string(date.flag) + " takes a date YYYY-MM-DD, got " + *text);
        }
    }
    if (const auto leftover = args.Leftover(); !leftover.empty() || !file)
        return context.Usage(leftover.empty() ? "search needs PROJECT.FRP" : leftover);
    std::string kindError;
    const std::optional<KindFilter> kinds = kind ? KindFilter::Parse(*kind, kindError) : std::nullopt;
    if (kind && !kinds)
        return context.Usage(kindError);
    std::optional<std::int32_t> profileId;
    if (profile)
    {
        const auto value = ParseInteger(*profile);
        // Zero and negative ids are rejected here; an id that is in range but names no profile
        // fails only after the profiles are loaded.
        if (!value || *value <= 0 || *value > std::numeric_limits<std::int32_t>::max())
            return context.Usage("--profile takes the id of a profile other than the root one, got " + *profile);
        profileId = static_cast<std::int32_t>(*value);
    }

    ProfileList profiles;
    profiles.LoadProfilesOrBuiltIn(context.profileFile);
    if (profileId)
    {
        const auto entry = ProfileEntryOf(profiles, *profileId);
        if (!entry)
            return context.Fail("No profile with id " + *profile + ".");
        criteria.profileEntry = *entry;
    }
    // The entry count leaves out the root profile, and an empty list gives 0 instead of wrapping
    // below zero.
    const std::size_t entries = profiles.RecordCount() > 0 ? profiles.RecordCount() - 1 : 0;
    // The kind is the command line's own criterion: the search view has none, and remembers none.
    if (!profileId && !kinds && !SearchCriteriaGiven(criteria, entries))
        return context.Fail(std::string(kNoSearchOptionsMessage));

    CliLibrary library(context);
    if (!library.OpenForReading(*file))
        return kExitFailed;
    // The criteria are stored only after the project has opened. A failed flush only prints a
    // warning on the error stream, and the search goes on.
    StoreSearchCriteria(*context.settings, criteria);
    if (!context.settings->Flush())
        *context.err << "The search options could not be remembered in " << context.configFile.string() << ".\n";

    PictureLibrary& pictures = library.Pictures();
    TerminalSearchProgress progress(*context.err, ShowsProgress(context), library.Interrupts());
    const std::optional<std::int32_t> searchProfile =
        profileId ? std::optional<std::int32_t>(static_cast<std::int32_t>(*profileId)) : std::nullopt;
    const bool completed =
        SearchPictures(pictures.PictureList(), pictures.SearchResults(), criteria, profiles, searchProfile, progress);
    progress.End();
    // An incomplete search prints nothing and returns kExitCancelled.
    if (!completed)
        return kExitCancelled;
    // The results are shown as the Search view shows them, in its own remembered order.
    PictureRecordList& results = pictures.SearchResults();
    const PictureRecordList::Order order = LoadRememberedOrder(*context.settings, PictureView::Search);
    // Task 0 is selected before the results are sorted.
    results.SelectTask(0);
    results.SortBy(order.key, order.ascending);
    // The kind filter works on the sorted records only when printing; the results list itself is
    // left unfiltered.
    PrintPictures(context, kinds ? kinds->Keep(results.Records()) : results.Records());
    return kExitOk;
}

} // namespace fotorake
