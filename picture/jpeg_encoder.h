#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/bgra_bitmap.h"

namespace fotorake
{

// A stored thumbnail never exceeds 10,240 bytes: the thumbnail file's readers refuse longer blocks.
inline constexpr std::size_t kThumbnailStreamCapacity = 10240;

// Encodes the bitmap's red, green and blue as a baseline JFIF stream of three components at quality 75
// with the floating-point DCT, into a buffer of `capacity` bytes. False when the stream does not fit or
// the encoder fails; `stream` then holds nothing.
[[nodiscard]] bool EncodeJpeg(const BgraBitmap& bitmap, std::vector<std::uint8_t>& stream,
                              std::size_t capacity = kThumbnailStreamCapacity);

} // namespace fotorake
