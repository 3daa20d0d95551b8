#include "picture/header_readers.h"
#include "picture/picture_type.h"

namespace fotorake
{

namespace
{
// Moves past a chain of sub-blocks ending with an empty one; false when the data ends first.
bool SkipSubBlocks(ByteView data, std::size_t& position)
{
    while (data.Has(position, 1))
    {
        const std::size_t length = data.U8(position);
        ++position;
        if (length == 0)
            return true;
        position += length;
    }
    return false;
}

std::size_t ColourTableSize(std::uint8_t flags)
{
    return (flags & 0x80) != 0 ? 3u << ((flags & 0x07) + 1) : 0;
}
} // namespace

int ReadGifHeader(ByteView data, HeaderFacts& facts)
{
    if (data.Size() <= 12)
        return IMG_SHORT;
    facts.width = data.U16LE(6);
    facts.height = data.U16LE(8);
    const std::uint8_t flags = data.U8(10);
    facts.bitsPerPixel = static_cast<std::int16_t>((flags & 0x07) + 1);

    std::size_t position = 13 + ColourTableSize(flags);
    for (;;)
    {
        if (!data.Has(position, 1))
            return IMG_SHORT;
        switch (data.U8(position))
        {
        case 0x21: // extension: introducer, label, sub-blocks
            position += 2;
            if (!SkipSubBlocks(data, position))
                return IMG_SHORT;
            break;
        case 0x2C: // image descriptor
            // Two frames are enough to call the picture animated.
            if (++facts.frames == 2)
                return 0;
            if (!data.Has(position, 10))
                return IMG_SHORT;
            position += 10 + ColourTableSize(data.U8(position + 9)) + 1; // descriptor, local table, code size
            if (!SkipSubBlocks(data, position))
                return IMG_SHORT;
            break;
        case 0x3B: // trailer
            return 0;
        default:
            return facts.frames > 0 ? 0 : IMG_ERROR;
        }
    }
}

} // namespace fotorake
