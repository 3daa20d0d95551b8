#pragma once

#include <filesystem>

#include "picture/bgra_bitmap.h"

namespace fotorake
{

class WriteFaults;

// Writes the bitmap as a 32-bit bottom-up Windows bitmap without compression, the form every desktop
// reads. The fourth byte is written as 255: readers differ on whether it is alpha, and an opaque picture
// looks the same in all of them. The file is replaced whole or not at all. False when the bitmap is empty
// or too large for the format, or the file could not be written.
[[nodiscard]] bool WriteBmpFile(const BgraBitmap& bitmap, const std::filesystem::path& file,
                                WriteFaults* faults = nullptr);

} // namespace fotorake
