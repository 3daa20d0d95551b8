#pragma once

#include <filesystem>

namespace fotorake
{

// True when the file or folder lies on a file system mounted read-only: nothing there can be changed,
// so a store found there is opened for reading alone.
[[nodiscard]] bool OnReadOnlyFileSystem(const std::filesystem::path& path);

} // namespace fotorake
