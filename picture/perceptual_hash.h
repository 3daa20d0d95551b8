#pragma once

#include <bit>
#include <cstdint>

namespace fotorake
{

class BgraBitmap;

// A 64-bit fingerprint of what a picture looks like, stable under resizing, recompression and small
// crops: the signs of the picture's lowest spatial frequencies against their median. Pictures that look
// alike have hashes that differ in few bits.
[[nodiscard]] std::uint64_t PerceptualHash(const BgraBitmap& bitmap);

// The number of bits in which two hashes differ.
[[nodiscard]] constexpr int HashDistance(std::uint64_t first, std::uint64_t second)
{
    return std::popcount(first ^ second);
}

} // namespace fotorake
