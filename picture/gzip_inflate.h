#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fotorake
{

enum class InflateEnd
{
    Complete,  // the stream ended as it should
    InputEnds, // the data ended first: what it held is inflated
    Limit,     // the output reached its limit
    Corrupt,
};

// True when the data begins with the gzip signature.
[[nodiscard]] bool IsGzip(std::span<const std::uint8_t> data);

// Inflates a gzip stream into text, never more than maxBytes of it, so a small file that would
// expand without end cannot exhaust memory.
[[nodiscard]] InflateEnd InflateGzip(std::span<const std::uint8_t> data, std::size_t maxBytes, std::string& text);

} // namespace fotorake
