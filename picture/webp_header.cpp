#include <algorithm>
#include <cstring>

#include "picture/header_readers.h"
#include "picture/picture_type.h"

namespace fotorake
{

namespace
{
constexpr std::size_t kFirstChunk = 12;
constexpr std::size_t kChunkHeader = 8;

bool ChunkIs(ByteView data, std::size_t offset, const char* fourCc)
{
    return data.Has(offset, 4) && std::memcmp(data.At(offset), fourCc, 4) == 0;
}

std::uint32_t U24LE(ByteView data, std::size_t offset)
{
    return data.U16LE(offset) | (static_cast<std::uint32_t>(data.U8(offset + 2)) << 16);
}

// Counts the animation frames after the extended header. Only data that reaches the last chunk's
// header gives the true count; of a cut file it is known only that it animates, which two frames say
// as a GIF's count does.
void CountAnimationFrames(ByteView data, HeaderFacts& facts)
{
    // The RIFF size counts from its own end; the file may claim more than it has.
    const std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(data.U32LE(4));
    std::uint32_t frames = 0;
    std::uint64_t position = kFirstChunk;
    bool complete = false;
    while (data.Has(position, kChunkHeader))
    {
        const auto offset = static_cast<std::size_t>(position);
        const std::uint32_t size = data.U32LE(offset + 4);
        if (ChunkIs(data, offset, "ANIM") && data.Has(offset + kChunkHeader, 6))
            facts.loops = data.U16LE(offset + kChunkHeader + 4);
        else if (ChunkIs(data, offset, "ANMF"))
            ++frames;
        position += kChunkHeader + size + (size & 1); // chunks are padded to an even size
        if (position >= riffEnd)
        {
            complete = position == riffEnd || position == riffEnd + 1;
            break;
        }
    }
    facts.frames = complete ? frames : std::max<std::uint32_t>(frames, 2);
}
} // namespace

bool IsWebp(ByteView data)
{
    return data.Has(0, 12) && std::memcmp(data.At(0), "RIFF", 4) == 0 && std::memcmp(data.At(8), "WEBP", 4) == 0;
}

int ReadWebpHeader(ByteView data, HeaderFacts& facts)
{
    if (!IsWebp(data))
        return IMG_ERROR;
    if (!data.Has(kFirstChunk, kChunkHeader))
        return IMG_SHORT;
    const std::size_t payload = kFirstChunk + kChunkHeader;
    if (ChunkIs(data, kFirstChunk, "VP8 "))
    {
        // A lossy key frame: 3 bytes of frame tag, the start code, then 14-bit sizes.
        if (!data.Has(payload, 10))
            return IMG_SHORT;
        if (data.U8(payload + 3) != 0x9D || data.U8(payload + 4) != 0x01 || data.U8(payload + 5) != 0x2A)
            return IMG_ERROR;
        facts.width = data.U16LE(payload + 6) & 0x3FFF;
        facts.height = data.U16LE(payload + 8) & 0x3FFF;
        facts.bitsPerPixel = 24;
        facts.frames = 1;
        return 0;
    }
    if (ChunkIs(data, kFirstChunk, "VP8L"))
    {
        if (!data.Has(payload, 5))
            return IMG_SHORT;
        if (data.U8(payload) != 0x2F)
            return IMG_ERROR;
        const std::uint32_t bits = data.U32LE(payload + 1);
        facts.width = (bits & 0x3FFF) + 1;
        facts.height = ((bits >> 14) & 0x3FFF) + 1;
        facts.bitsPerPixel = (bits >> 28) & 1 ? 32 : 24;
        facts.frames = 1;
        return 0;
    }
    if (ChunkIs(data, kFirstChunk, "VP8X"))
    {
        if (!data.Has(payload, 10))
            return IMG_SHORT;
        constexpr std::uint8_t kAlpha = 0x10;
        constexpr std::uint8_t kAnimation = 0x02;
        const std::uint8_t flags = data.U8(payload);
        facts.width = U24LE(data, payload + 4) + 1;
        facts.height = U24LE(data, payload + 7) + 1;
        facts.bitsPerPixel = (flags & kAlpha) != 0 ? 32 : 24;
        facts.frames = 1;
        if ((flags & kAnimation) != 0)
            CountAnimationFrames(data, facts);
        return 0;
    }
    return IMG_ERROR;
}

} // namespace fotorake
