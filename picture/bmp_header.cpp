#include "picture/header_readers.h"
#include "picture/picture_type.h"

namespace fotorake
{

int ReadBmpHeader(ByteView data, HeaderFacts& facts)
{
    if (data.Size() < 22)
        return IMG_SHORT;
    // "BA", "IC", "PI", "CI" and "CP" are OS/2 bitmap kinds that nothing downstream can decode.
    if (data.U8(0) != 'B' || data.U8(1) != 'M')
        return IMG_ERROR;
    facts.frames = 1;
    const std::uint32_t headerSize = data.U32LE(14);
    if (headerSize == 12)
    {
        facts.width = data.U16LE(18);
        facts.height = data.U16LE(20);
        if (!data.Has(22, 4))
            return IMG_SHORT;
        const auto planesTimesBits = static_cast<std::uint32_t>(data.U16LE(22)) * data.U16LE(24);
        facts.bitsPerPixel = static_cast<std::int16_t>(static_cast<std::uint16_t>(planesTimesBits));
        return 0;
    }
    facts.width = data.U32LE(18);
    if (!data.Has(22, 4))
        return IMG_SHORT;
    // A top-down bitmap stores a negative height; it is kept bit for bit.
    facts.height = data.U32LE(22);
    if (!data.Has(28, 2))
        return IMG_SHORT;
    facts.bitsPerPixel = static_cast<std::int16_t>(data.U16LE(28));
    if (!data.Has(38, 4))
        return IMG_SHORT;
    const auto pixelsPerMetre = static_cast<std::int32_t>(data.U32LE(38));
    facts.dpi = TruncateDpi(pixelsPerMetre * kDpiPerPixelsPerMetre);
    return 0;
}

} // namespace fotorake
