#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "tests/support/byte_builder.h"

namespace fotorake
{

// Hand-made picture headers, byte by byte from the file formats, for the header analysis tests.
namespace fixture
{
inline std::string JpegHeader(int units, int density, int width, int height, int components = 3)
{
    ByteBuilder b;
    b.U8(0xFF).U8(0xD8);
    b.U8(0xFF).U8(0xE0).U16BE(16).Bytes(std::string("JFIF\0", 5)).U8(1).U8(2).U8(units).U16BE(density);
    b.U16BE(density).U8(0).U8(0);
    b.U8(0xFF).U8(0xC0).U16BE(8 + 3 * components).U8(8).U16BE(height).U16BE(width).U8(components);
    for (int c = 0; c < components; ++c)
        b.U8(c + 1).U8(0x11).U8(0);
    return b.Str();
}

inline std::string BmpInfoHeader(std::int32_t width, std::int32_t height, int bits, std::uint32_t pixelsPerMetre)
{
    ByteBuilder b;
    b.Bytes("BM").U32LE(54).U32LE(0).U32LE(54);
    b.U32LE(40).U32LE(static_cast<std::uint32_t>(width)).U32LE(static_cast<std::uint32_t>(height)).U16LE(1);
    b.U16LE(bits).U32LE(0).U32LE(0).U32LE(pixelsPerMetre).U32LE(pixelsPerMetre).U32LE(0).U32LE(0);
    return b.Str();
}

inline std::string BmpCoreHeader(int width, int height, int planes, int bits)
{
    ByteBuilder b;
    b.Bytes("BM").U32LE(26).U32LE(0).U32LE(26).U32LE(12).U16LE(width).U16LE(height).U16LE(planes).U16LE(bits);
    return b.Str();
}

// A GIF with a 4-colour global table and the given number of 2x2 frames, each after a control extension.
inline std::string Gif(int frames, bool trailer = true)
{
    ByteBuilder b;
    b.Bytes("GIF89a").U16LE(320).U16LE(200).U8(0x81).U8(0).U8(0).Zeros(12);
    for (int i = 0; i < frames; ++i)
    {
        b.U8(0x21).U8(0xF9).U8(4).U8(0).U16LE(10).U8(0).U8(0);
        b.U8(0x2C).U16LE(0).U16LE(0).U16LE(2).U16LE(2).U8(0).U8(2).U8(2).U8(0x44).U8(0x01).U8(0);
    }
    if (trailer)
        b.U8(0x3B);
    return b.Str();
}

struct TiffEntry
{
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value; // the value itself, or an offset into the extra bytes when they do not fit
};

// A TIFF whose first directory holds the entries; extra holds values stored out of line, placed right
// after the directory (offsets in the entries are computed by the caller from ExtraOffset).
inline std::uint32_t TiffExtraOffset(std::size_t entries)
{
    return static_cast<std::uint32_t>(8 + 2 + 12 * entries + 4);
}

inline std::string Tiff(bool bigEndian, std::initializer_list<TiffEntry> entries, const std::string& extra = {})
{
    ByteBuilder b;
    auto u16 = [&](std::uint32_t v) { bigEndian ? b.U16BE(v) : b.U16LE(v); };
    auto u32 = [&](std::uint32_t v) { bigEndian ? b.U32BE(v) : b.U32LE(v); };
    b.Bytes(bigEndian ? "MM" : "II");
    u16(42);
    u32(8);
    u16(static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries)
    {
        u16(e.tag);
        u16(e.type);
        u32(e.count);
        // A SHORT held in the value field sits in its first two bytes.
        if (e.type == 3 && e.count == 1)
        {
            u16(e.value);
            u16(0);
        }
        else
            u32(e.value);
    }
    u32(0);
    b.Bytes(extra);
    return b.Str();
}

inline std::string PngHeader(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType)
{
    ByteBuilder b;
    b.Bytes("\x89PNG\r\n\x1a\n").U32BE(13).Bytes("IHDR").U32BE(width).U32BE(height).U8(bitDepth).U8(colourType);
    b.U8(0).U8(0).U8(0).U32BE(0);
    return b.Str();
}

inline std::string PcxHeader(int bitsPerPixel, int planes, int width, int height, int dpi)
{
    ByteBuilder b;
    b.U8(0x0A).U8(5).U8(1).U8(bitsPerPixel).U16LE(10).U16LE(20).U16LE(10 + width - 1).U16LE(20 + height - 1);
    b.U16LE(dpi).U16LE(dpi).Zeros(48).U8(0).U8(planes).U16LE((width * bitsPerPixel + 15) / 16 * 2).U16LE(1);
    b.Zeros(58);
    return b.Str();
}
} // namespace fixture

} // namespace fotorake
