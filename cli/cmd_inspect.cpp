/*
 * Implements the inspect command, which reports what picture analysis makes of each given file
 * without any download. The file size and first bytes go through the header analysis, with a
 * further read of the file when the size or the frame count needs it. With --thumb, each readable
 * file also gets a JPEG thumbnail within the --width and --height limits, written into that
 * folder. Results print as a tab-separated table or as one JSON array. Only unreadable files make
 * the exit status failed; thumbnail problems show just in their own column or field.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <vector>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/listing.h"
#include "cli/value_range.h"
#include "model/stored_picture_type.h"
#include "picture/image_info.h"
#include "picture/jpeg_encoder.h"
#include "picture/thumbnailer.h"

namespace fotorake
{

namespace
{
// One file's result; when error is set, both printers show only the path and the error.
struct Inspection
{
    std::string path;
    std::string error; // set when the file could not be read
    int type = IMG_ERROR;
    ImageInfo info;
    std::string thumbnail;      // the thumbnail written, with --thumb
    std::string thumbnailError; // why there is none, with --thumb
};

// Ok has no failure text, so it gives an empty string.
std::string DecodeFailure(DecodeResult result)
{
    switch (result)
    {
    case DecodeResult::Unsupported:
        return "not a picture the kit decodes";
    case DecodeResult::Corrupt:
        return "broken picture";
    case DecodeResult::TooLarge:
        return "picture above 100 megapixels";
    case DecodeResult::OutOfMemory:
        return "out of memory";
    case DecodeResult::Unreadable:
        return "cannot read the file";
    case DecodeResult::HelperDied:
        return "could not be decoded: the decoder ended on it";
    case DecodeResult::Ok:
        break;
    }
    return {};
}

// What the download would see: the file's size and its first 8,192 bytes, the file name standing in for
// the URL.
void Analyse(const std::filesystem::path& file, Inspection& inspection)
{
    std::error_code error;
    // The size is taken before opening, and a failure of either step records an error; the size
    // error's own message is preferred.
    const auto size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in)
    {
        inspection.error = error ? error.message() : "cannot open the file";
        return;
    }
    std::vector<unsigned char> head(ImageInfo::kAnalysedBytes);
    // A file shorter than the buffer sets eof and fail but not bad, so it is still analysed with
    // the gcount bytes actually read; only a real read error stops here.
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    if (in.bad())
    {
        inspection.error = "cannot read the file";
        return;
    }
    inspection.info.fileSize = static_cast<std::uint32_t>(size);
    const int result =
        inspection.info.AnalyseHeader(file.filename().c_str(), head.data(), static_cast<std::size_t>(in.gcount()));
    // When the analysis reports an executable, that result becomes the type; otherwise the type is
    // the one the header analysis stored in info.
    inspection.type = result == IMG_EXECUTABLE ? static_cast<int>(IMG_EXECUTABLE) : inspection.info.type;
    // A header behind a long metadata block is read from as far into the file as it takes; an
    // animation's frames often go on past the first bytes too, and the whole file counts them.
    if (IsPictureType(inspection.info.type) &&
        (inspection.info.width == 0 || inspection.info.height == 0 || inspection.info.frames > 1))
        (void)inspection.info.ReadSizeFromFile(file);
}

void MakeThumbnail(const std::filesystem::path& file, const std::filesystem::path& folder, Thumbnailer& maker,
                   Inspection& inspection)
{
    // The name taken from analysis is passed along with the file; when no thumbnail comes back,
    // the thumbnailer's last decode result gives the reason.
    const ThumbnailBitmap* thumb = maker.MakeThumbnail(file, inspection.info.urlName);
    if (thumb == nullptr)
    {
        inspection.thumbnailError = DecodeFailure(maker.LastResult());
        return;
    }
    std::vector<std::uint8_t> stream;
    // The file is written only after encoding succeeds, so a failed encode leaves no empty
    // thumbnail file behind.
    if (!EncodeJpeg(thumb->bitmap, stream))
    {
        inspection.thumbnailError = "thumbnail above 10,240 bytes";
        return;
    }
    // Named after the file with ".thumb.jpg" appended, so cat.png gives cat.png.thumb.jpg; an
    // existing file of that name is overwritten.
    const auto target = folder / (file.filename().string() + ".thumb.jpg");
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    // Closing before the check catches a failed flush as well as a failed write.
    out.close();
    if (!out)
    {
        inspection.thumbnailError = "cannot write " + target.string();
        return;
    }
    inspection.thumbnail = target.string();
}

void PrintText(std::ostream& out, std::ostream& err, const std::vector<Inspection>& inspections, bool thumbnails)
{
    out << "path\ttype\ttypeName\twidth\theight\tdepth\tframes\tdpi\tstoreName\turlName"
        << (thumbnails ? "\tthumbnail\n" : "\n");
    for (const Inspection& i : inspections)
    {
        // An unreadable file gets no row; its error goes to the error stream instead.
        if (!i.error.empty())
        {
            err << i.path << ": " << i.error << '\n';
            continue;
        }
        out << ListingCell(i.path) << '\t' << i.type << '\t' << ImageTypeName(i.type) << '\t' << i.info.width << '\t'
            << i.info.height << '\t' << i.info.bitsPerPixel << '\t' << i.info.frames << '\t' << i.info.dpi << '\t'
            << ListingCell(i.info.storeName) << '\t' << ListingCell(i.info.urlName);
        if (thumbnails)
            out << '\t' << ListingCell(i.thumbnail.empty() ? "(" + i.thumbnailError + ")" : i.thumbnail);
        out << '\n';
    }
}

void PrintJson(std::ostream& out, const std::vector<Inspection>& inspections, bool thumbnails)
{
    JsonWriter json;
    json.BeginArray();
    for (const Inspection& i : inspections)
    {
        json.BeginObject().Field("path", i.path);
        if (!i.error.empty())
        {
            json.Field("error", i.error).EndObject();
            continue;
        }
        json.Field("type", i.type)
            .Field("typeName", ImageTypeName(i.type))
            .Field("width", i.info.width)
            .Field("height", i.info.height)
            .Field("depth", i.info.bitsPerPixel)
            .Field("frames", i.info.frames)
            .Field("dpi", i.info.dpi)
            .Field("storeName", std::string_view(i.info.storeName))
            .Field("urlName", std::string_view(i.info.urlName));
        // How often an animation plays (0 forever); a still has nothing to say here.
        if (i.info.frames > 1)
            json.Field("loops", i.info.loops);
        // With --thumb, each object carries either the thumbnail path or the reason there is none.
        if (thumbnails && !i.thumbnail.empty())
            json.Field("thumbnail", i.thumbnail);
        else if (thumbnails)
            json.Field("thumbnailError", i.thumbnailError);
        json.EndObject();
    }
    json.EndArray();
    out << json.Text() << '\n';
}

constexpr ValueRange kThumbLimit{1, 10000};

// An absent flag gives the fallback; text that ParseInRange rejects gives nullopt, which the
// caller turns into a range message.
std::optional<int> ParseLimit(const std::optional<std::string>& text, int fallback)
{
    if (!text)
        return fallback;
    const auto value = ParseInRange(*text, kThumbLimit);
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}
} // namespace

int RunInspect(CliContext& context, Args& args)
{
    const auto thumbFolder = args.TakeValue("--thumb");
    const auto widthText = args.TakeValue("--width");
    const auto heightText = args.TakeValue("--height");
    const auto width = ParseLimit(widthText, 90);
    const auto height = ParseLimit(heightText, 80);
    const auto files = args.TakeAllPositionals();
    if (const auto leftover = args.Leftover(); !leftover.empty())
        return context.Usage(leftover);
    // Argument problems are reported in this order: leftovers, no files, a bad width, a bad
    // height, and last a thumbnail folder that does not exist.
    if (files.empty())
        return context.Usage("inspect needs at least one FILE");
    if (!width)
        return context.Usage(RangeMessage("--width", kThumbLimit, *widthText));
    if (!height)
        return context.Usage(RangeMessage("--height", kThumbLimit, *heightText));
    if (thumbFolder && !std::filesystem::is_directory(*thumbFolder))
        return context.Fail("Not a folder: " + *thumbFolder);

    Thumbnailer maker;
    maker.maxWidth = *width;
    maker.maxHeight = *height;
    std::vector<Inspection> inspections(files.size());
    bool failed = false;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        Inspection& inspection = inspections[i];
        inspection.path = files[i];
        Analyse(files[i], inspection);
        failed = failed || !inspection.error.empty();
        // A thumbnail is attempted for every file that could be read, even one the analysis did
        // not take for a picture; its decode result then gives the reason.
        if (thumbFolder && inspection.error.empty())
            MakeThumbnail(files[i], *thumbFolder, maker, inspection);
    }
    if (context.format == OutputFormat::Json)
        PrintJson(*context.out, inspections, thumbFolder.has_value());
    else
        PrintText(*context.out, *context.err, inspections, thumbFolder.has_value());
    return failed ? kExitFailed : kExitOk;
}

} // namespace fotorake
