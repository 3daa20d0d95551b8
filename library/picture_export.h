#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

class Progress;
struct PictureRecord;

enum class ExportLayout
{
    Site, // host / the address's folders / name, as on the site
    Task, // task name / name
    Flat, // every picture in the folder itself
};

enum class ExportNaming
{
    Original, // the name in the picture's address
    Notes,    // the link text, else the original name
    Stored,   // the stored file's own name
};

enum class ExportMetadata
{
    None,
    Json,
    Xmp,
};

struct ExportOptions
{
    std::filesystem::path folder;
    std::int32_t taskId = 0; // 0: every task
    bool checkedOnly = false;
    ExportLayout layout = ExportLayout::Site;
    ExportNaming naming = ExportNaming::Original;
    ExportMetadata metadata = ExportMetadata::None;
    bool hardLinks = false;
    // The picture's own address by its stored name, empty when not known; then the page it came from
    // gives the host and folders.
    std::function<std::string(std::string_view savedName)> pictureAddress;
    // The folder name for a task; "Task N" when not given or empty.
    std::function<std::string(std::int32_t taskId)> taskName;
};

struct ExportResult
{
    std::int64_t copied = 0;
    std::int64_t linked = 0;
    std::int64_t skipped = 0; // exported before into the folder and still there
    std::int64_t failed = 0;  // stored name refused or stored file unreadable
    bool linkFellBackToCopy = false;
    bool cancelled = false;
    std::string error;   // what stopped the export (folder not writable, disk full); empty when none
    std::string message; // the summary for the user
};

// Copies (or links) the pictures that are not removed into the folder under readable names, never
// replacing a file, with a sidecar each when asked. Pictures exported there before are skipped by their
// content's digest. Progress and Cancel between pictures and within a large copy; a stop at any point
// leaves only whole files and a manifest of what was done.
[[nodiscard]] ExportResult ExportPictures(const std::vector<PictureRecord>& pictures,
                                          const std::filesystem::path& pictureFolder, const ExportOptions& options,
                                          Progress& progress);

// The folder below the export folder and the file name a picture gets, before clashes are numbered.
[[nodiscard]] std::filesystem::path ExportRelativePath(const PictureRecord& picture, const ExportOptions& options,
                                                       std::string_view address);

} // namespace fotorake
