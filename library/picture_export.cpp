/*
 * Copies or hard-links a project's stored pictures into an export folder under readable names,
 * with an optional JSON or XMP sidecar beside each one. ExportPictures runs one Exporter, whose
 * PrepareFolder refuses the picture folder and checks that the target is writable. The manifest of
 * earlier exports is then loaded. Each chosen picture is digested, skipped when the manifest
 * already holds it, named by ExportRelativePath, placed under the first free numbered name and
 * recorded in the manifest. The manifest is saved however the loop ends, and Finish turns the
 * counts and any error into a message.
 */
#include "library/picture_export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "library/export_manifest.h"
#include "library/export_name.h"
#include "library/export_placement.h"
#include "library/export_sidecar.h"
#include "model/picture_record.h"
#include "platform/fd_io.h"
#include "platform/file_descriptor.h"
#include "platform/md5.h"
#include "platform/percent_decoding.h"
#include "platform/progress.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "platform/web_url.h"

namespace fotorake
{

namespace
{
// Names "photo (2)" to "photo (9999)" are tried before a clash counts as a failure.
constexpr int kMostNumberedNames = 9999;

// None gives an empty extension, which NameFree and the name limits treat as having no sidecar.
std::string_view SidecarExtension(ExportMetadata metadata)
{
    switch (metadata)
    {
    case ExportMetadata::Json:
        return ".json";
    case ExportMetadata::Xmp:
        return ".xmp";
    case ExportMetadata::None:
        break;
    }
    return {};
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::string ExtensionOf(std::string_view name)
{
    // Takes the lower-cased text from the last dot: "Photo.JPG" gives .jpg and "a.tar.gz" gives
    // .gz. A leading dot, as in ".hidden", gives no extension.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string() : Lower(name.substr(dot));
}

// Extensions that name one kind, so "photo.jpeg" stored as ".jpg" keeps its own.
bool SameKindExtension(const std::string& a, const std::string& b)
{
    constexpr std::array<std::array<std::string_view, 4>, 3> kAlike = {{
        {".jpg", ".jpeg", ".jpe", ".jfif"},
        {".tif", ".tiff", "", ""},
        {".svg", ".svgz", "", ""},
    }};
    // Equal extensions count as one kind, two empty ones included. The empty padding in kAlike
    // never matches.
    if (a == b)
        return true;
    return std::any_of(kAlike.begin(), kAlike.end(),
                       [&](const auto& group)
                       {
                           const auto has = [&](const std::string& e)
                           { return !e.empty() && std::find(group.begin(), group.end(), e) != group.end(); };
                           return has(a) && has(b);
                       });
}

// The segments of an address's path, each decoded; the last (the file or page name) apart.
std::vector<std::string> PathSegments(const WebUrl& url)
{
    std::vector<std::string> segments;
    std::string_view path = url.opaquePath ? std::string_view() : std::string_view(url.path);
    // "/a/b%20c/img.jpg" yields a, "b c" and img.jpg. A trailing slash, as in "/a/", adds an empty
    // last segment, and an opaque path yields no segments.
    while (!path.empty())
    {
        path.remove_prefix(path.front() == '/' ? 1 : 0);
        const std::size_t slash = path.find('/');
        segments.push_back(PercentDecoded(path.substr(0, slash)));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    return segments;
}

std::optional<WebUrl> HostAddress(std::string_view text)
{
    auto url = WebUrl::Parse(text);
    // Accepted only when the address parses and has a non-empty host.
    if (!url || !url->host || url->host->empty())
        return std::nullopt;
    return url;
}

std::filesystem::path SiteFolder(const PictureRecord& picture, std::string_view address)
{
    // The picture's own address is preferred and the referrer is the fallback. With neither, the
    // empty folder puts the picture in the export folder itself.
    std::optional<WebUrl> url = address.empty() ? std::nullopt : HostAddress(address);
    if (!url)
        url = HostAddress(picture.referrer);
    if (!url)
        return {};
    std::string host = *url->host;
    // The port is kept in the folder name: ex.com:8080/gallery/2/pic.jpg gives
    // ex.com_8080/gallery/2. The last segment is dropped as the file name, and empty segments are
    // skipped.
    if (url->port)
        host += "_" + std::to_string(*url->port);
    std::filesystem::path folder = SafeExportName(host);
    std::vector<std::string> segments = PathSegments(*url);
    if (!segments.empty())
        segments.pop_back();
    for (const std::string& segment : segments)
    {
        if (!segment.empty())
            folder /= SafeExportName(segment);
    }
    return folder;
}

std::string OriginalName(const PictureRecord& picture, std::string_view address)
{
    if (!address.empty())
    {
        if (const auto url = WebUrl::Parse(address))
        {
            const std::vector<std::string> segments = PathSegments(*url);
            // An address ending in '/' has an empty last segment, so the record's file name is
            // used instead.
            if (!segments.empty() && !segments.back().empty())
                return segments.back();
        }
    }
    return std::string(FieldText(picture.fileName));
}

std::string PictureName(const PictureRecord& picture, const ExportOptions& options, std::string_view address)
{
    // The file name of the stored name, or empty when StoredFileName yields nothing. It supplies
    // the extension and the last fallback name.
    const std::string stored = StoredFileName(FieldText(picture.savedName)).value_or(std::string());
    std::string name;
    switch (options.naming)
    {
    case ExportNaming::Notes:
        // Non-empty notes become the name, with the stored file's extension added; empty notes
        // fall back to the original name.
        name = FieldText(picture.notes);
        if (!name.empty())
            name += ExtensionOf(stored);
        else
            name = OriginalName(picture, address);
        break;
    case ExportNaming::Original:
        name = OriginalName(picture, address);
        break;
    case ExportNaming::Stored:
        name = stored;
        break;
    }
    if (name.empty())
        name = stored;
    // A picture served by a script ("view.php?id=3") gets the extension of what it is.
    if (!SameKindExtension(ExtensionOf(name), ExtensionOf(stored)))
        name += ExtensionOf(stored);
    // The sidecar extension's bytes are kept free, so the name plus .json or .xmp stays within
    // kMaxExportNameBytes.
    return SafeExportName(name, kMaxExportNameBytes - SidecarExtension(options.metadata).size());
}

std::optional<std::string> FileDigest(const std::filesystem::path& file)
{
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen())
        return std::nullopt;
    Md5Builder builder;
    // Reads 64 KiB blocks until end of input; a failed open or read gives nothing. The 16 digest
    // bytes become 32 lower-case hex digits.
    std::vector<char> block(1 << 16);
    for (;;)
    {
        const IoResult read = ReadFully(fd.Get(), block.data(), block.size());
        if (read.end == IoEnd::Failed)
            return std::nullopt;
        builder.Add(block.data(), read.bytes);
        if (read.end == IoEnd::EndOfInput)
            break;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : builder.Finish())
        text.append({kHex[byte >> 4], kHex[byte & 15]});
    return text;
}

bool Exists(const std::filesystem::path& path)
{
    std::error_code ignored;
    // symlink_status makes a dangling link count as existing, and an error reads as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // Compares whole path elements: /a/b and /a itself are within /a, but /ab is not. An empty
    // folder contains nothing.
    return !folder.empty() &&
           std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

std::string Reason(int error)
{
    return std::strerror(error);
}

class Exporter
{
public:
    Exporter(const std::filesystem::path& pictureFolder, const ExportOptions& options, Progress& progress)
        : pictureFolder_(pictureFolder), options_(options), progress_(progress),
          sidecarExtension_(SidecarExtension(options.metadata))
    {
    }

    ExportResult Run(const std::vector<PictureRecord>& pictures)
    {
        if (!PrepareFolder())
            return Finish();
        manifest_.Load(options_.folder);
        std::vector<const PictureRecord*> chosen;
        for (const PictureRecord& picture : pictures)
        {
            // Removed records are never exported. A non-zero taskId keeps only that task's
            // pictures, and checkedOnly keeps only checked ones.
            if (picture.state == kPictureRemoved || (options_.taskId != 0 && picture.taskId != options_.taskId) ||
                (options_.checkedOnly && picture.state != kPictureChecked))
                continue;
            chosen.push_back(&picture);
        }
        progress_.Begin("Exporting pictures", static_cast<std::int64_t>(chosen.size()));
        std::int64_t done = 0;
        for (const PictureRecord* picture : chosen)
        {
            // Cancellation is checked between pictures here, and Place also checks it between
            // copied blocks.
            if (progress_.IsCancelled())
            {
                result_.cancelled = true;
                break;
            }
            if (!ExportOne(*picture))
                break;
            progress_.Advance(++done);
        }
        std::error_code error;
        // The manifest is saved even after a stop or a cancel, so pictures already placed are
        // remembered. A save error is reported only when no earlier error is already set.
        if (!manifest_.Save(options_.folder, error) && result_.error.empty())
            result_.error =
                "Could not write the export list in " + options_.folder.string() + ": " + error.message() + ".";
        return Finish();
    }

private:
    bool PrepareFolder()
    {
        std::error_code error;
        // The picture folder holds stored names only; the library would take anything else there for
        // a stray file.
        const std::filesystem::path target = std::filesystem::weakly_canonical(options_.folder, error);
        const std::filesystem::path pictures = std::filesystem::weakly_canonical(pictureFolder_, error);
        if (!error && IsWithin(target, pictures))
        {
            result_.error = "Cannot export into the project's picture folder " + pictureFolder_.string() + ".";
            return false;
        }
        std::filesystem::create_directories(options_.folder, error);
        TemporaryExportFile probe;
        // The probe writes an empty temporary file and is never placed, so its destructor removes
        // it. On failure, errno gives the reason.
        if (error || probe.Write({}, options_.folder) != Placement::Placed)
        {
            const int reason = error ? error.value() : errno;
            result_.error = "Cannot write to " + options_.folder.string() + ": " + Reason(reason) + ".";
            return false;
        }
        return true;
    }

    // False when the export must stop: the folder cannot take more or the user cancelled.
    bool ExportOne(const PictureRecord& picture)
    {
        const auto source = StoredNameToPath(pictureFolder_, FieldText(picture.savedName));
        const std::optional<std::string> digest = source ? FileDigest(*source) : std::nullopt;
        // A missing or unreadable stored file counts as failed, and the export goes on.
        if (!digest)
        {
            ++result_.failed;
            return true;
        }
        // A digest the manifest holds for this folder is counted as skipped.
        if (manifest_.HoldsExisting(*digest, options_.folder))
        {
            ++result_.skipped;
            return true;
        }
        const std::string address =
            options_.pictureAddress ? options_.pictureAddress(FieldText(picture.savedName)) : std::string();
        const std::filesystem::path relative = RelativePath(picture, address);
        const std::filesystem::path folder = options_.folder / relative.parent_path();
        std::error_code error;
        // Subfolders from the Site or Task layout are made first; failing here stops the whole
        // export.
        std::filesystem::create_directories(folder, error);
        if (error)
            return Stop("Cannot make the folder " + folder.string() + ": " + error.message() + ".");

        std::string sidecar;
        if (options_.metadata != ExportMetadata::None)
        {
            const SidecarFacts facts{picture, address, *digest};
            // The sidecar text is built before the picture is placed, so once the picture is
            // placed only the writing remains.
            sidecar = options_.metadata == ExportMetadata::Json ? JsonSidecar(facts) : XmpSidecar(facts);
        }
        const std::optional<std::filesystem::path> placed = Place(*source, folder, relative.filename().string());
        // Getting no path while there is no error and no cancel means the numbered names ran out.
        // That case is already counted as failed, and the export continues.
        if (!placed)
            return result_.error.empty() && !result_.cancelled;
        if (!sidecar.empty() && !PlaceSidecar(*placed, sidecar))
            return false;
        // The manifest keys the digest to the path relative to the export folder, written with
        // forward slashes.
        manifest_.Add(*digest, std::filesystem::relative(*placed, options_.folder).generic_string());
        return true;
    }

    std::filesystem::path RelativePath(const PictureRecord& picture, std::string_view address) const
    {
        return ExportRelativePath(picture, options_, address);
    }

    bool NameFree(const std::filesystem::path& target) const
    {
        // A name counts as free only when both the picture name and its sidecar name are unused,
        // so a picture and its sidecar get the same number.
        return !Exists(target) && (sidecarExtension_.empty() || !Exists(target.string() + sidecarExtension_));
    }

    // The picture under the first free name of its numbered series; nothing when it was not placed.
    std::optional<std::filesystem::path> Place(const std::filesystem::path& source, const std::filesystem::path& folder,
                                               const std::string& name)
    {
        const std::size_t limit = kMaxExportNameBytes - sidecarExtension_.size();
        // Once a link has fallen back to copying, later pictures are copied straight away.
        bool linking = options_.hardLinks && !result_.linkFellBackToCopy;
        TemporaryExportFile copy;
        bool copied = false;
        for (int number = 1; number <= kMostNumberedNames; ++number)
        {
            const std::filesystem::path target =
                folder / (number == 1 ? name : NumberedExportName(name, number, limit));
            if (!NameFree(target))
                continue;
            if (linking)
            {
                const Placement linked = LinkWithoutReplacing(source, target);
                if (linked == Placement::Placed)
                {
                    ++result_.linked;
                    lastLinked_ = true;
                    return target;
                }
                // Something took the name between the check and the link, so the next number is
                // tried.
                if (linked == Placement::NameTaken)
                    continue;
                // errno is read at once, before other calls can change it.
                const int reason = errno;
                if (reason != EXDEV && reason != EPERM && reason != ENOTSUP)
                    return Failed("Cannot link " + target.string() + ": " + Reason(reason) + ".");
                // Another file system, or one without links: the rest is copied.
                result_.linkFellBackToCopy = true;
                linking = false;
            }
            // The temporary copy is made once and reused for every number tried, so a name clash
            // never copies the file again.
            if (!copied)
            {
                const Placement made = copy.CopyFrom(source, folder, [this] { return progress_.IsCancelled(); });
                if (made == Placement::Cancelled)
                {
                    result_.cancelled = true;
                    return std::nullopt;
                }
                const int reason = errno;
                if (made != Placement::Placed)
                    return Failed("Cannot copy into " + folder.string() + ": " + Reason(reason) + ".");
                copied = true;
            }
            // PlaceAs gives the temporary its name only when no file has it; NameTaken moves on to
            // the next number.
            const Placement placed = copy.PlaceAs(target);
            const int reason = errno;
            if (placed == Placement::Placed)
            {
                ++result_.copied;
                lastLinked_ = false;
                return target;
            }
            if (placed != Placement::NameTaken)
                return Failed("Cannot name " + target.string() + ": " + Reason(reason) + ".");
        }
        // All 9999 names were taken. This counts as failed with no error, so the export continues.
        ++result_.failed;
        return std::nullopt;
    }

    // A picture without its sidecar would pass for exported, so it goes again when the sidecar fails.
    bool PlaceSidecar(const std::filesystem::path& picture, const std::string& text)
    {
        TemporaryExportFile sidecar;
        Placement placed = sidecar.Write(text, picture.parent_path());
        const int reason = errno;
        if (placed == Placement::Placed)
            placed = sidecar.PlaceAs(picture.string() + sidecarExtension_);
        if (placed == Placement::Placed)
            return true;
        const std::string why = placed == Placement::NameTaken ? std::string("a file of that name appeared")
                                                               : Reason(reason != 0 ? reason : errno);
        ::unlink(picture.c_str());
        --(lastLinked_ ? result_.linked : result_.copied);
        return Stop("Cannot write " + picture.string() + sidecarExtension_ + ": " + why + ".");
    }

    std::nullopt_t Failed(const std::string& message)
    {
        result_.error = message;
        return std::nullopt;
    }

    bool Stop(const std::string& message)
    {
        result_.error = message;
        return false;
    }

    ExportResult Finish()
    {
        // Example: 3 copied and 1 skipped into /x without links reads "3 copied, 1 skipped in
        // /x.", with any error placed first.
        if (!result_.error.empty())
            result_.message = result_.error + " ";
        result_.message += std::to_string(result_.copied) + " copied";
        if (options_.hardLinks)
            result_.message += ", " + std::to_string(result_.linked) + " linked";
        result_.message += ", " + std::to_string(result_.skipped) + " skipped";
        if (result_.failed > 0)
            result_.message += ", " + std::to_string(result_.failed) + " failed";
        result_.message += " in " + options_.folder.string() + ".";
        if (result_.linkFellBackToCopy)
            result_.message += " Hard links are not possible there; pictures were copied.";
        if (result_.cancelled)
            result_.message += " Export cancelled.";
        // result_ is moved out, so Finish serves only the single end of a run.
        return std::move(result_);
    }

    // These refer to the caller's folder and options, which ExportPictures keeps alive for the
    // whole run.
    const std::filesystem::path& pictureFolder_;
    const ExportOptions& options_;
    Progress& progress_;
    std::string sidecarExtension_;
    ExportManifest manifest_;
    ExportResult result_;
    // Records whether the last placed picture was linked, so PlaceSidecar takes back the right
    // count.
    bool lastLinked_ = false;
};
} // namespace

std::filesystem::path ExportRelativePath(const PictureRecord& picture, const ExportOptions& options,
                                         std::string_view address)
{
    const std::string name = PictureName(picture, options, address);
    switch (options.layout)
    {
    case ExportLayout::Site:
        return SiteFolder(picture, address) / name;
    case ExportLayout::Task:
    {
        // Task folders use the name from the taskName callback, or else "Task 7" for task 7.
        std::string task = options.taskName ? options.taskName(picture.taskId) : std::string();
        if (task.empty())
            task = "Task " + std::to_string(picture.taskId);
        return std::filesystem::path(SafeExportName(task)) / name;
    }
    case ExportLayout::Flat:
        break;
    }
    // Flat layout puts the name alone, directly in the export folder.
    return name;
}

ExportResult ExportPictures(const std::vector<PictureRecord>& pictures, const std::filesystem::path& pictureFolder,
                            const ExportOptions& options, Progress& progress)
{
    return Exporter(pictureFolder, options, progress).Run(pictures);
}

} // namespace fotorake
