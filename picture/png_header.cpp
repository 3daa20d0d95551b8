/*
 * Checks a PNG's signature and IHDR chunk and records the size and bits per pixel; returns zero on
 * success.
 */
#include <cstring>

#include "picture/header_readers.h"
#include "picture/picture_type.h"

namespace fotorake
{

int ReadPngHeader(ByteView data, HeaderFacts& facts)
{
    // 29 bytes are the signature, the IHDR length and type, and its 13 data bytes.
    if (data.Size() < 29)
        return IMG_SHORT;
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // An MNG stream shares the signature's tail; it is not a PNG.
    if (std::memcmp(data.At(0), kSignature, sizeof kSignature) != 0 || data.U32BE(8) <= 4 ||
        std::memcmp(data.At(12), "IHDR", 4) != 0)
        return IMG_ERROR;
    facts.width = data.U32BE(16);
    facts.height = data.U32BE(20);
    const int bitDepth = data.U8(24);
    // Bits per pixel: for example, RGB at 16 bits a channel gives 48. A palette always counts as
    // 8.
    int depth = 0;
    switch (data.U8(25))
    {
    case 0: // grey
        depth = bitDepth;
        break;
    case 2: // RGB
        depth = 3 * bitDepth;
        break;
    case 3: // palette
        depth = 8;
        break;
    case 4: // grey and alpha
        depth = 2 * bitDepth;
        break;
    case 6: // RGBA
        depth = 4 * bitDepth;
        break;
    default:
        return IMG_ERROR;
    }
    facts.bitsPerPixel = static_cast<std::int16_t>(depth);
    facts.dpi = 0;
    facts.frames = 1;
    return 0;
}

} // namespace fotorake
