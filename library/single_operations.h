#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace fotorake
{

struct LibraryContext;

// The operations on one picture, chosen by id from the project's picture list.

enum class PictureOperationResult
{
    Done,
    NotFound,    // no picture with that id, or it is removed
    Declined,    // the user answered No or cancelled the file choice
    Refused,     // a name from the database would take the file operation outside its folder
    FileFailed,  // the file operation failed
    WriteFailed, // the record could not be written back
};

// Answers the path to copy or move to, given the proposed one; nullopt cancels.
using FileChooser = std::function<std::optional<std::filesystem::path>(const std::filesystem::path& proposal)>;

// After "Delete this picture?": deletes the file and marks the picture removed, also when the file could
// not be deleted (it is gone from the library either way). The result tells whether the file went.
PictureOperationResult DeleteOne(LibraryContext& context, std::uint32_t pictureId);
// Copies the file to the chosen path, replacing a file there; the picture is not changed. The proposal is
// the remembered folder (or the picture folder) followed by the picture's fileName.
PictureOperationResult CopyOne(LibraryContext& context, std::uint32_t pictureId, const FileChooser& chooseFile);
// Moves the file to the chosen path unless a file of that name is there, then marks the picture removed.
// When the move fails the picture stays in the library: its file is still in the picture folder.
PictureOperationResult MoveOne(LibraryContext& context, std::uint32_t pictureId, const FileChooser& chooseFile);

// Sets a picture's notes, cut to 63 bytes at a character boundary, and writes it back.
PictureOperationResult SetPictureNotes(LibraryContext& context, std::uint32_t pictureId, std::string_view notes);
// Sets a picture's check mark (state 0 or 1) and writes it back.
PictureOperationResult SetPictureChecked(LibraryContext& context, std::uint32_t pictureId, bool checked);
// Flips a picture's check mark.
PictureOperationResult ToggleChecked(LibraryContext& context, std::uint32_t pictureId);

// The path CopyOne and MoveOne propose: the remembered folder, or the picture folder when none was used,
// followed by the picture's fileName; nullopt when the fileName is not a plain file name.
[[nodiscard]] std::optional<std::filesystem::path> ProposedPath(const LibraryContext& context,
                                                                std::string_view fileName);

} // namespace fotorake
