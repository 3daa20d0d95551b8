/*
 * Reads width, height, depth and dpi from a PCX header, or from the first page a DCX directory
 * points at, for the profile filters; no pixel data is read.
 */
#include "picture/header_readers.h"
#include "picture/picture_type.h"

namespace fotorake
{

namespace
{
constexpr std::size_t kPcxHeaderMinimum = 74;
}

int ReadPcxHeader(ByteView data, HeaderFacts& facts)
{
    if (data.Size() < kPcxHeaderMinimum)
        return IMG_SHORT;
    std::size_t base = 0;
    // A DCX file is a directory of PCX pages; its first page describes the picture.
    if (data.U32LE(0) == 0x3ADE68B1)
    {
        base = data.U32LE(4);
        if (!data.Has(base, kPcxHeaderMinimum))
            return IMG_SHORT;
    }
    const int xMin = data.U16LE(base + 4);
    const int yMin = data.U16LE(base + 6);
    const int xMax = data.U16LE(base + 8);
    const int yMax = data.U16LE(base + 10);
    // The window is inclusive: xMin 0 and xMax 639 give 640.
    facts.width = static_cast<std::uint32_t>(xMax - xMin + 1);
    facts.height = static_cast<std::uint32_t>(yMax - yMin + 1);
    // A plane count of 0 is taken as one plane.
    const int planes = data.U8(base + 65) == 0 ? 1 : data.U8(base + 65);
    facts.bitsPerPixel = static_cast<std::int16_t>(planes * data.U8(base + 3));
    facts.dpi = data.U16LE(base + 12);
    facts.frames = 1;
    return 0;
}

} // namespace fotorake
