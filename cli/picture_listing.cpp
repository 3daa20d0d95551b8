/*
 * Writes picture records to the context's output stream, either as one JSON array built by
 * JsonWriter or as a tab-separated table under a header row. PrintPictures picks the form from
 * context.format. The text form turns the two times into local minutes, the state and type into
 * names, and passes text cells through ListingCell. The JSON form keeps the raw numbers for times,
 * state and type.
 */
#include "cli/picture_listing.h"

#include <ctime>
#include <ostream>

#include "cli/json_writer.h"
#include "cli/listing.h"
#include "library/picture_kind.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// Treats the stored 32-bit value as seconds since the epoch and formats it in the local time zone.
// A failed conversion or format gives an empty cell rather than a partial text, and localtime_r
// fills the caller's tm instead of a shared one.
std::string LocalMinute(std::int32_t seconds)
{
    const auto when = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = {};
    if (localtime_r(&when, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
        return {};
    return text;
}

// Any state other than the two named codes, unknown values included, prints as "removed".
const char* StateName(std::uint8_t state)
{
    switch (state)
    {
    case kPictureNormal:
        return "normal";
    case kPictureChecked:
        return "checked";
    default:
        return "removed";
    }
}

// Field names match the record's members, and state, type and both times stay numeric, unlike in
// the text table; referrer goes in as it is, without FieldText.
void PrintJson(const CliContext& context, const std::vector<PictureRecord>& pictures)
{
    JsonWriter json;
    json.BeginArray();
    for (const PictureRecord& p : pictures)
    {
        json.BeginObject()
            .Field("id", p.id)
            .Field("taskId", p.taskId)
            .Field("savedName", FieldText(p.savedName))
            .Field("fileName", FieldText(p.fileName))
            .Field("notes", FieldText(p.notes))
            .Field("referrer", std::string_view(p.referrer))
            .Field("fileDate", p.fileDate)
            .Field("downloadTime", p.downloadTime)
            .Field("size", p.size)
            .Field("width", p.width)
            .Field("height", p.height)
            .Field("dpi", p.dpi)
            .Field("depth", p.depth)
            .Field("frames", p.frames)
            .Field("state", p.state)
            .Field("type", p.type)
            .EndObject();
    }
    json.EndArray();
    *context.out << json.Text() << '\n';
}
} // namespace

void PrintPictures(const CliContext& context, const std::vector<PictureRecord>& pictures)
{
    if (context.format == OutputFormat::Json)
    {
        PrintJson(context, pictures);
        return;
    }
    *context.out << "id\ttaskId\tstate\tfileName\tsize\ttype\tcreated\tdownloaded\tnotes\twidth\theight\tdpi\tdepth"
                    "\tframes\tsavedName\treferrer\n";
    // Each row follows the header's column order, so a new column must be added to both in the
    // same place; depth and frames go through int{} so that they print as numbers.
    for (const PictureRecord& p : pictures)
    {
        *context.out << p.id << '\t' << p.taskId << '\t' << StateName(p.state) << '\t'
                     << ListingCell(FieldText(p.fileName)) << '\t' << p.size << '\t' << PictureKindName(p.type) << '\t'
                     << LocalMinute(p.fileDate) << '\t' << LocalMinute(p.downloadTime) << '\t'
                     << ListingCell(FieldText(p.notes)) << '\t' << p.width << '\t' << p.height << '\t' << p.dpi << '\t'
                     << int{p.depth} << '\t' << int{p.frames} << '\t' << ListingCell(FieldText(p.savedName)) << '\t'
                     << ListingCell(p.referrer) << '\n';
    }
}

} // namespace fotorake
