#include <cstring>

#include "picture/header_readers.h"
#include "picture/picture_type.h"

namespace fotorake
{

namespace
{
constexpr std::size_t kFirstChunk = 8;

// The offset of the animation control chunk when it comes before the first image data, else 0.
std::size_t FindAnimationControl(ByteView data)
{
    std::size_t position = kFirstChunk;
    while (data.Has(position, 8))
    {
        const std::uint32_t length = data.U32BE(position);
        const std::uint8_t* type = data.At(position + 4);
        if (std::memcmp(type, "acTL", 4) == 0)
            return position;
        // A control chunk after the image data does not make an animation: viewers show a still.
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return 0;
        // length, type, data and checksum; a length beyond the data ends the search.
        if (length > data.Size())
            return 0;
        position += 12 + static_cast<std::size_t>(length);
    }
    return 0;
}
} // namespace

bool IsAnimatedPng(ByteView data)
{
    return data.Has(0, kFirstChunk) && std::memcmp(data.At(0), "\x89PNG\r\n\x1a\n", 8) == 0 &&
           FindAnimationControl(data) != 0;
}

int ReadApngHeader(ByteView data, HeaderFacts& facts)
{
    const int result = ReadPngHeader(data, facts);
    if (result != 0)
        return result;
    const std::size_t control = FindAnimationControl(data);
    if (control == 0)
        return IMG_ERROR;
    if (!data.Has(control + 8, 8))
        return IMG_SHORT;
    facts.frames = data.U32BE(control + 8);
    facts.loops = data.U32BE(control + 12);
    return 0;
}

} // namespace fotorake
