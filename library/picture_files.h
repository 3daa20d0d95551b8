#pragma once

#include <filesystem>

namespace fotorake
{

// The file operations of the library's bulk and single commands. Each reports only whether it worked.

// Deletes a file (never a folder).
[[nodiscard]] bool DeletePictureFile(const std::filesystem::path& file);
// Copies a file to target, replacing a file of that name. The copy is made beside the target and renamed
// over it, so a failed copy leaves no half file and an earlier one as it was.
[[nodiscard]] bool CopyPictureFile(const std::filesystem::path& from, const std::filesystem::path& target);
// Moves a file to target unless something of that name exists there: renamed within a file system,
// else copied and the original deleted once the copy is complete.
[[nodiscard]] bool MovePictureFile(const std::filesystem::path& from, const std::filesystem::path& target);

} // namespace fotorake
