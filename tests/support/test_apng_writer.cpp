/*
 * Builds an animated PNG in memory. Chunk frames each chunk with its length and CRC, and ImageData
 * turns a bitmap into compressed RGBA rows. MakeApng writes the header and animation control, then
 * one frame control plus image data per frame, and ends with IEND.
 */
#include <string>
#include <zlib.h>

#include "tests/support/byte_builder.h"
#include "tests/support/test_pictures.h"

namespace fotorake
{

namespace
{
std::string Chunk(const std::string& type, const std::string& data)
{
    const std::string typed = type + data;
    // The CRC covers type and data but not the length field, as PNG requires.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return ByteBuilder()
        .U32BE(static_cast<std::uint32_t>(data.size()))
        .Bytes(typed)
        .U32BE(static_cast<std::uint32_t>(crc))
        .Str();
}

// RGBA rows, each with filter type 0, compressed.
std::string ImageData(const BgraBitmap& bitmap)
{
    std::string raw;
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        // Each row starts with filter byte 0 (none).
        raw.push_back('\0');
        for (int x = 0; x < bitmap.Width(); ++x)
        {
            const std::uint8_t* p = bitmap.Pixel(x, y);
            // Pixel bytes 2, 1, 0 and 3 are written in that order, turning BGRA into RGBA.
            raw.push_back(static_cast<char>(p[2]));
            raw.push_back(static_cast<char>(p[1]));
            raw.push_back(static_cast<char>(p[0]));
            raw.push_back(static_cast<char>(p[3]));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    // compress lowers size from the compressBound maximum to the bytes it produced.
    packed.resize(size);
    return packed;
}
} // namespace

std::string MakeApng(int width, int height, const std::vector<AnimationTestFrame>& frames, int plays,
                     const BgraBitmap* separateDefaultImage)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // Bit depth 8 and colour type 6, truecolour with alpha, match ImageData's four bytes per
    // pixel.
    png += Chunk("IHDR", ByteBuilder().U32BE(width).U32BE(height).U8(8).U8(6).U8(0).U8(0).U8(0).Str());
    png += Chunk("acTL", ByteBuilder().U32BE(static_cast<std::uint32_t>(frames.size())).U32BE(plays).Str());
    if (separateDefaultImage != nullptr)
        png += Chunk("IDAT", ImageData(*separateDefaultImage));
    std::uint32_t sequence = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const auto& frame = frames[i];
        // The delay is durationMs over a denominator of 1000, so it is in milliseconds.
        png += Chunk("fcTL", ByteBuilder()
                                 .U32BE(sequence++)
                                 .U32BE(frame.pixels.Width())
                                 .U32BE(frame.pixels.Height())
                                 .U32BE(frame.left)
                                 .U32BE(frame.top)
                                 .U16BE(frame.durationMs)
                                 .U16BE(1000)
                                 .U8(frame.dispose)
                                 .U8(frame.blendOver ? 1 : 0)
                                 .Str());
        // fcTL and fdAT share one sequence, and IDAT takes none. Two frames without a separate
        // image give fcTL 0, IDAT, fcTL 1, fdAT 2; with one they give IDAT, fcTL 0, fdAT 1, fcTL
        // 2, fdAT 3.
        if (i == 0 && separateDefaultImage == nullptr)
            png += Chunk("IDAT", ImageData(frame.pixels));
        else
            png += Chunk("fdAT", ByteBuilder().U32BE(sequence++).Str() + ImageData(frame.pixels));
    }
    png += Chunk("IEND", "");
    return png;
}

} // namespace fotorake
