#pragma once

#include <string>
#include <string_view>

namespace fotorake
{

// Bits of GetPathPart's `parts`.
enum PathPart : unsigned int
{
    kPathDrive = 1,
    kPathDirectory = 2,
    kPathFileName = 4,
    kPathExtension = 8,
};

// The chosen parts of a path, split by the Windows path rules (drive "X:", directory up to the last
// "/" or "\", the extension from the last "." of the last component, dot included). An extension of
// more than 56 characters, dot included, counts as none.
[[nodiscard]] std::string GetPathPart(std::string_view path, unsigned int parts);

} // namespace fotorake
