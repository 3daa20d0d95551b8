// Our own reader of Windows bitmaps: core and info headers, 1/4/8/16/24/32 bits, RLE4 and RLE8, bit
// fields, bottom-up and top-down rows.
#include <algorithm>
#include <array>
#include <bit>

#include "picture/byte_view.h"
#include "picture/format_decoders.h"

namespace fotorake
{

namespace
{
// Compression field values the reader names; any other value reaches ReadLayout's default case and
// is Unsupported.
enum Compression : std::uint32_t
{
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

using Colour = std::array<std::uint8_t, 4>; // blue, green, red, alpha
using Palette = std::array<Colour, 256>;

// One colour channel of a bit-field pixel, scaled to 8 bits.
class MaskChannel
{
public:
    // The mask's lowest set bit gives the shift, and the mask shifted down gives the channel's top
    // value: for 0x03E0, shift 5 and maximum 31.
    explicit MaskChannel(std::uint32_t mask = 0)
        : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), maximum_(mask >> shift_)
    {
    }
    [[nodiscard]] bool Present() const { return mask_ != 0; }
    [[nodiscard]] std::uint8_t Extract(std::uint32_t value) const
    {
        // A zero mask, such as an absent alpha mask, yields 0 without dividing by zero.
        if (maximum_ == 0)
            return 0;
        // Truncating scale to 0..255, in 64 bits because a full 32-bit field times 255 overflows
        // 32 bits: a 5-bit field of 16 gives 16 * 255 / 31 = 131, and 31 gives 255.
        return static_cast<std::uint8_t>(static_cast<std::uint64_t>((value & mask_) >> shift_) * 255 / maximum_);
    }

private:
    std::uint32_t mask_;
    int shift_;
    std::uint32_t maximum_;
};

struct BmpLayout
{
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::size_t pixelOffset = 0;
    Palette palette{};
    MaskChannel red, green, blue, alpha;
};

// Reads the file header, then a 12-byte core header or an info header of at least 40 bytes, and
// checks that size, bit depth and compression agree; the pixel data is not examined here.
DecodeResult ReadLayout(ByteView data, BmpLayout& layout)
{
    if (!data.Has(0, 26) || data.U8(0) != 'B' || data.U8(1) != 'M')
        return DecodeResult::Corrupt;
    layout.pixelOffset = data.U32LE(10);
    const std::uint32_t headerSize = data.U32LE(14);
    // The palette follows the 14-byte file header and a header of the stated size.
    std::size_t paletteOffset = 14 + static_cast<std::size_t>(headerSize);
    std::size_t paletteEntrySize = 4;
    std::uint32_t paletteCount = 0;
    // Core headers hold 16-bit unsigned sizes and no compression or colour count, so compression
    // stays kRgb and the palette gets its full size.
    if (headerSize == 12) // core header
    {
        layout.width = data.U16LE(18);
        layout.height = data.U16LE(20);
        layout.bits = data.U16LE(24);
        paletteEntrySize = 3;
    }
    else if (headerSize >= 40 && data.Has(14, 40))
    {
        layout.width = static_cast<std::int32_t>(data.U32LE(18));
        const auto height = static_cast<std::int32_t>(data.U32LE(22));
        // -INT32_MIN does not fit an int32, so this height is refused before it is negated.
        if (height == INT32_MIN)
            return DecodeResult::Corrupt;
        layout.topDown = height < 0;
        layout.height = height < 0 ? -height : height;
        layout.bits = data.U16LE(28);
        layout.compression = data.U32LE(30);
        paletteCount = data.U32LE(46);
        if (layout.compression == kBitFields || layout.compression == kAlphaBitFields)
        {
            // The masks follow a 40-byte header, or sit inside a longer one.
            const std::size_t maskCount = layout.compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
            // Offset 54 is just past a 40-byte info header, and so lies inside any longer one too.
            if (!data.Has(54, 4 * maskCount))
                return DecodeResult::Corrupt;
            layout.red = MaskChannel(data.U32LE(54));
            layout.green = MaskChannel(data.U32LE(58));
            layout.blue = MaskChannel(data.U32LE(62));
            if (maskCount == 4)
                layout.alpha = MaskChannel(data.U32LE(66));
            // Only masks stored after a 40-byte header push the palette back, by 12 or 16 bytes.
            if (headerSize == 40)
                paletteOffset += 4 * maskCount;
        }
    }
    else
        return DecodeResult::Unsupported;

    if (layout.width <= 0 || layout.height <= 0)
        return DecodeResult::Corrupt;
    const bool paletted = layout.bits == 1 || layout.bits == 4 || layout.bits == 8;
    const bool direct = layout.bits == 16 || layout.bits == 24 || layout.bits == 32;
    if (!paletted && !direct)
        return DecodeResult::Unsupported;
    switch (layout.compression)
    {
    case kRgb:
        break;
    case kRle8:
    case kRle4:
        // RLE8 needs 8 bits and RLE4 needs 4, and DecodeRunLengths only lays rows bottom-up, so a
        // top-down run-length bitmap is refused.
        if (layout.bits != (layout.compression == kRle8 ? 8 : 4) || layout.topDown)
            return DecodeResult::Corrupt;
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (layout.bits != 16 && layout.bits != 32)
            return DecodeResult::Corrupt;
        break;
    default: // JPEG or PNG inside a bitmap, and other rarities
        return DecodeResult::Unsupported;
    }
    // Uncompressed 16-bit pixels are 5-5-5: blue in bits 0-4, green in 5-9, red in 10-14, and bit
    // 15 unused.
    if (layout.compression == kRgb && layout.bits == 16)
    {
        layout.red = MaskChannel(0x7C00);
        layout.green = MaskChannel(0x03E0);
        layout.blue = MaskChannel(0x001F);
    }

    // Entries the file lacks stay opaque black, and 256 entries cover every index up to 8 bits.
    for (Colour& colour : layout.palette)
        colour = {0, 0, 0, 255};
    if (paletted)
    {
        const std::uint32_t maximum = 1u << layout.bits;
        // A count of 0, or one above 2^bits, means the full 2^bits: at 4 bits, 0 and 300 both
        // become 16.
        paletteCount = paletteCount == 0 || paletteCount > maximum ? maximum : paletteCount;
        // Stops at the first entry the data cannot hold; only blue, green and red are read, so a
        // 4-byte entry's last byte is skipped.
        for (std::uint32_t i = 0; i < paletteCount && data.Has(paletteOffset + i * paletteEntrySize, 3); ++i)
        {
            const std::uint8_t* entry = data.At(paletteOffset + i * paletteEntrySize);
            layout.palette[i] = {entry[0], entry[1], entry[2], 255};
        }
    }
    return DecodeResult::Ok;
}

void PutColour(BgraBitmap& bitmap, int x, int y, const Colour& colour)
{
    PutBgra(bitmap.Pixel(x, y), colour[2], colour[1], colour[0], colour[3]);
}

void PutMasked(std::uint8_t* pixel, std::uint32_t value, const BmpLayout& layout)
{
    PutBgra(pixel, layout.red.Extract(value), layout.green.Extract(value), layout.blue.Extract(value),
            layout.alpha.Present() ? layout.alpha.Extract(value) : 255);
}

// Converts one stored row of layout.width pixels to BGRA; DecodeRows has already checked that the
// source holds the row's bytes.
void DecodeRow(const std::uint8_t* source, const BmpLayout& layout, std::uint8_t* target)
{
    for (int x = 0; x < layout.width; ++x, target += 4)
    {
        switch (layout.bits)
        {
        case 1:
        case 4:
        case 8:
        {
            // Indices are packed high bits first: at 4 bits, x = 2 is bit 8, byte 1, shift 4 (the
            // high nibble), and x = 3 is bit 12, shift 0.
            const auto bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(layout.bits);
            const int shift = 8 - layout.bits - static_cast<int>(bit % 8);
            const int index = (source[bit / 8] >> shift) & ((1 << layout.bits) - 1);
            const Colour& colour = layout.palette[static_cast<std::size_t>(index)];
            PutBgra(target, colour[2], colour[1], colour[0]);
            break;
        }
        case 16:
            PutMasked(target, static_cast<std::uint32_t>(source[2 * x] | (source[2 * x + 1] << 8)), layout);
            break;
        case 24:
            PutBgra(target, source[3 * x + 2], source[3 * x + 1], source[3 * x]);
            break;
        default:
        { // 32
            const std::uint8_t* p = source + 4 * static_cast<std::size_t>(x);
            if (layout.compression == kRgb) // the fourth byte is unused
                PutBgra(target, p[2], p[1], p[0]);
            else
                PutMasked(target,
                          static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
                              (static_cast<std::uint32_t>(p[3]) << 24),
                          layout);
            break;
        }
        }
    }
}

DecodeResult DecodeRows(ByteView data, const BmpLayout& layout, BgraBitmap& bitmap)
{
    const std::uint64_t rowBits = static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.bits);
    // Rows are padded to 4 bytes: 3 pixels at 24 bits make 72 bits, a stride of 12 bytes, of which
    // 9 are read.
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    const std::uint64_t rowBytes = (rowBits + 7) / 8; // the last row may lack its padding
    for (int row = 0; row < layout.height; ++row)
    {
        const std::uint64_t offset = layout.pixelOffset + static_cast<std::uint64_t>(row) * stride;
        if (offset > data.Size() || !data.Has(static_cast<std::size_t>(offset), static_cast<std::size_t>(rowBytes)))
            return DecodeResult::Corrupt;
        // Bottom-up files store the bottom row first: with height 4, stored row 0 lands at y = 3.
        const int y = layout.topDown ? row : layout.height - 1 - row;
        DecodeRow(data.At(static_cast<std::size_t>(offset)), layout, bitmap.Row(y));
    }
    return DecodeResult::Ok;
}

// Runs and escapes of RLE8/RLE4. Pixels that the stream skips stay black; a stream that ends without
// its end-of-bitmap escape ends the picture there.
DecodeResult DecodeRunLengths(ByteView data, const BmpLayout& layout, BgraBitmap& bitmap)
{
    const bool fourBits = layout.compression == kRle4;
    int x = 0;
    int row = 0; // counted from the bottom
    std::size_t position = layout.pixelOffset;
    // Draws one palette colour and moves right; pixels past the width or height are counted but
    // not drawn.
    auto put = [&](int index)
    {
        if (x < layout.width && row < layout.height)
            PutColour(bitmap, x, layout.height - 1 - row, layout.palette[static_cast<std::size_t>(index)]);
        ++x;
    };
    while (row < layout.height && data.Has(position, 2))
    {
        const int count = data.U8(position);
        const int value = data.U8(position + 1);
        position += 2;
        if (count > 0)
        {
            // An encoded run repeats one byte, and RLE4 alternates its high and low nibble, so
            // count 5 with value 0x12 gives 1, 2, 1, 2, 1; the run stops at the row's end.
            for (int i = 0; i < count && x < layout.width; ++i)
                put(fourBits ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        switch (value)
        {
        case 0: // end of line
            x = 0;
            ++row;
            break;
        case 1: // end of bitmap
            return DecodeResult::Ok;
        case 2: // delta
            if (!data.Has(position, 2))
                return DecodeResult::Ok;
            // Delta moves right by the first byte, clamped to the width, and up by the second; a
            // move past the top row ends the loop.
            x = std::min(x + data.U8(position), layout.width);
            row += data.U8(position + 1);
            position += 2;
            break;
        default:
        { // absolute run of `value` pixels, padded to a 16-bit boundary
            // RLE4 packs two pixels a byte: 5 pixels take 3 bytes, and position then moves 4 to
            // stay on a 16-bit boundary.
            const std::size_t bytes = fourBits ? (static_cast<std::size_t>(value) + 1) / 2 : value;
            if (!data.Has(position, bytes))
                return DecodeResult::Ok;
            for (int i = 0; i < value; ++i)
            {
                const std::uint8_t byte = data.U8(position + (fourBits ? static_cast<std::size_t>(i) / 2 : i));
                put(fourBits ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            position += bytes + bytes % 2;
            break;
        }
        }
    }
    return DecodeResult::Ok;
}
} // namespace

// Reads the layout and checks the pixel count against the request before sizing the bitmap, so a
// corrupt or oversized header never triggers the allocation.
DecodeResult DecodeBmp(std::span<const std::uint8_t> bytes, const DecodeRequest& request, DecodedPicture& picture)
{
    const ByteView data(bytes);
    BmpLayout layout;
    if (const DecodeResult result = ReadLayout(data, layout); result != DecodeResult::Ok)
        return result;
    if (!WithinPixelLimit(static_cast<std::uint64_t>(layout.width), static_cast<std::uint64_t>(layout.height), request))
        return DecodeResult::TooLarge;
    if (layout.pixelOffset >= data.Size())
        return DecodeResult::Corrupt;
    picture.fullWidth = layout.width;
    picture.fullHeight = layout.height;
    picture.bitmap.Reset(layout.width, layout.height);
    if (layout.compression == kRle8 || layout.compression == kRle4)
    {
        // Run-length streams may skip pixels, so every pixel starts opaque black.
        picture.bitmap.Fill(0, 0, 0, 255);
        return DecodeRunLengths(data, layout, picture.bitmap);
    }
    return DecodeRows(data, layout, picture.bitmap);
}

} // namespace fotorake
