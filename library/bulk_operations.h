#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace fotorake
{

struct LibraryContext;

// The operations on the checked pictures of one task (0: every task) of the project's picture list.
// Removed pictures are skipped everywhere; a changed record is written back to the database. Each shows
// its result message and returns its counts. A picture whose stored name or file name could take a file
// operation outside its folder is refused and counted as failed; nothing is done on the disk for it.

struct BulkResult
{
    std::int64_t count = 0;     // pictures the operation was done for (checked ones, for invert)
    std::int64_t unchecked = 0; // invert: pictures that were unchecked
    std::int64_t failed = 0;    // pictures whose file operation failed or was refused
    bool ran = false;           // false when there was nothing to do or the user said No or Cancel
    bool cancelled = false;     // Cancel ended the loop early
    std::string message;        // the result message shown, empty when none
};

// Answers the folder to copy or move into, starting in the remembered one; nullopt cancels.
using FolderChooser = std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start)>;

BulkResult CheckAll(LibraryContext& context, std::int32_t taskId);
BulkResult UncheckAll(LibraryContext& context, std::int32_t taskId);
BulkResult InvertChecked(LibraryContext& context, std::int32_t taskId);
// Asks "Are you sure to delete these pictures?" first.
BulkResult DeleteChecked(LibraryContext& context, std::int32_t taskId);
// Copies replace files of the same name; moves never do.
BulkResult CopyChecked(LibraryContext& context, std::int32_t taskId, const FolderChooser& chooseFolder);
// Asks "Are you sure to move these pictures?" once the folder is chosen.
BulkResult MoveChecked(LibraryContext& context, std::int32_t taskId, const FolderChooser& chooseFolder);

// Deletes every picture of a task before the task is removed; false when the user cancelled, so that the
// task is kept.
[[nodiscard]] bool DeleteTaskPictures(LibraryContext& context, std::int32_t taskId);

} // namespace fotorake
