#include <ostream>

#include "cli/cli_project.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/listing.h"
#include "model/picture_base.h"
#include "platform/text_field.h"

namespace
{
void ListAsJson(CliContext& context, const std::vector<_PictureInfo>& pictures)
{
    JsonWriter json;
    json.BeginArray();
    for (const _PictureInfo& p : pictures)
    {
        json.BeginObject()
            .Field("id", p.id)
            .Field("taskId", p.taskId)
            .Field("savedName", FieldText(p.savedName))
            .Field("fileName", FieldText(p.fileName))
            .Field("notes", FieldText(p.notes))
            .Field("referrer", p.referrer)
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

void ListAsText(CliContext& context, const std::vector<_PictureInfo>& pictures)
{
    *context.out << "id\ttaskId\tsavedName\tfileName\tnotes\treferrer\tfileDate\tdownloadTime\tsize\twidth\theight"
                    "\tdpi\tdepth\tframes\tstate\ttype\n";
    for (const _PictureInfo& p : pictures)
    {
        *context.out << p.id << '\t' << p.taskId << '\t' << ListingCell(FieldText(p.savedName)) << '\t'
                     << ListingCell(FieldText(p.fileName)) << '\t' << ListingCell(FieldText(p.notes)) << '\t'
                     << ListingCell(p.referrer) << '\t' << p.fileDate << '\t' << p.downloadTime << '\t' << p.size
                     << '\t' << p.width << '\t' << p.height << '\t' << p.dpi << '\t' << int{p.depth} << '\t'
                     << int{p.frames} << '\t' << int{p.state} << '\t' << int{p.type} << '\n';
    }
}
} // namespace

// The project's pictures in the order they were stored; removed ones are not shown.
int RunPictures(CliContext& context, Args& args)
{
    const auto file = args.TakePositional();
    if (const auto leftover = args.Leftover(); !leftover.empty() || !file)
        return context.Usage(leftover.empty() ? "pictures needs PROJECT.FRP" : leftover);
    CPictureBase pictures;
    CliProject project(context, &pictures);
    if (!project.Open(*file))
        return kExitFailed;
    std::vector<_PictureInfo> shown;
    for (_PictureInfo& picture : pictures.Pictures())
    {
        if (picture.state != kPictureRemoved)
            shown.push_back(std::move(picture));
    }
    if (context.format == OutputFormat::Json)
        ListAsJson(context, shown);
    else
        ListAsText(context, shown);
    return kExitOk;
}
