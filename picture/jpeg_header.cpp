/*
 * Finds the size, the sample depth and the horizontal dpi of a JPEG by walking its marker segments
 * from the start-of-image marker to the first frame header, without decoding. It answers IMG_SHORT
 * whenever the bytes end before that header, so a caller can retry with more data.
 */
#include "picture/header_readers.h"
#include "picture/picture_type.h"

namespace fotorake
{

namespace
{
bool IsStartOfFrame(std::uint8_t marker)
{
    // C4 (DHT), C8 (JPG) and CC (DAC) share the range but describe no frame.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
} // namespace

int ReadJpegHeader(ByteView data, HeaderFacts& facts)
{
    if (data.Size() <= 1)
        return IMG_SHORT;
    if (data.U8(0) != 0xFF || data.U8(1) != 0xD8)
        return IMG_ERROR;
    facts.frames = 1;
    std::size_t position = 2;
    for (;;)
    {
        // Skips any bytes before the next 0xFF, then all 0xFF fill bytes, so position lands on a
        // marker code.
        while (data.Has(position, 1) && data.U8(position) != 0xFF)
            ++position;
        while (data.Has(position, 1) && data.U8(position) == 0xFF)
            ++position;
        if (!data.Has(position, 3))
            return IMG_SHORT;
        const std::uint8_t marker = data.U8(position);
        const std::size_t length = data.U16BE(position + 1); // counts itself
        if (length < 2)
            return -1;
        const std::size_t segment = position + 3;
        if (IsStartOfFrame(marker))
        {
            if (!data.Has(segment, 6))
                return IMG_SHORT;
            facts.height = data.U16BE(segment + 1);
            facts.width = data.U16BE(segment + 3);
            // Precision times component count: 8-bit samples in 3 components give 24.
            facts.bitsPerPixel = static_cast<std::int16_t>(data.U8(segment + 5) * data.U8(segment));
            return 0;
        }
        if (marker == 0xE0 && length - 2 >= 14) // APP0 with room for the density fields
        {
            if (!data.Has(segment, 10))
                return IMG_SHORT;
            const std::uint8_t units = data.U8(segment + 7);
            const std::uint16_t density = data.U16BE(segment + 8);
            if (units == 1)
                facts.dpi = density;
            else if (units == 2)
                facts.dpi = TruncateDpi(density * kDpiPerDotsPerCentimetre);
            else if (units == 0)
                facts.dpi = 96; // no unit: the screen's resolution
        }
        // The length counts its own two bytes but not the marker code: a marker at 3 with length
        // 16 puts the next search at 20.
        position += 1 + length;
    }
}

} // namespace fotorake
