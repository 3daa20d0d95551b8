#pragma once

#include <cstdint>

#include "picture/byte_view.h"

namespace fotorake
{

// What a header reader learns about a picture without decoding it.
struct HeaderFacts
{
    std::int16_t bitsPerPixel = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames = 0;
    std::uint32_t dpi = 0;
    std::uint32_t loops = 0; // plays of an animation as the file asks; 0 is forever (and any still)
};

// Each reader returns 0, IMG_SHORT (the data ended first; what was read is kept) or a failure
// (IMG_ERROR, or -1 for a broken JPEG segment). The data is the first 8,192 bytes of a file, or its
// first megabyte when a size is read again from the complete file.
[[nodiscard]] int ReadBmpHeader(ByteView data, HeaderFacts& facts);
[[nodiscard]] int ReadGifHeader(ByteView data, HeaderFacts& facts);
[[nodiscard]] int ReadTiffHeader(ByteView data, HeaderFacts& facts);
[[nodiscard]] int ReadJpegHeader(ByteView data, HeaderFacts& facts);
[[nodiscard]] int ReadPngHeader(ByteView data, HeaderFacts& facts);
[[nodiscard]] int ReadPcxHeader(ByteView data, HeaderFacts& facts);
[[nodiscard]] int ReadWebpHeader(ByteView data, HeaderFacts& facts);
[[nodiscard]] int ReadAvifHeader(ByteView data, HeaderFacts& facts);
[[nodiscard]] int ReadApngHeader(ByteView data, HeaderFacts& facts);
[[nodiscard]] int ReadSvgHeader(ByteView data, HeaderFacts& facts);

// Signatures that need more than a fixed run of bytes to tell apart.
[[nodiscard]] bool IsWebp(ByteView data);        // a RIFF container of the WEBP form
[[nodiscard]] bool IsAvif(ByteView data);        // an ISO media file whose brands name AVIF
[[nodiscard]] bool IsAnimatedPng(ByteView data); // an animation control chunk before the first image data
[[nodiscard]] bool IsSvg(ByteView data);         // XML (plain or gzip-compressed) whose root element is svg

// Resolutions are converted with these factors so that stored dpi values match older projects.
inline constexpr double kDpiPerPixelsPerMetre = 0.02540650406504065;
inline constexpr double kDpiPerDotsPerCentimetre = 2.540650406504065;

// A resolution truncated toward zero; negative results wrap as they always have in stored records.
[[nodiscard]] inline std::uint32_t TruncateDpi(double value)
{
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
}

} // namespace fotorake
