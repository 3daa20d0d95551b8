// Our own reader of PCX pictures (1 bit, 4 bits in four planes or one, 8 bits with a palette, 24 bits
// in three planes) and of the first page of a DCX file.
#include <algorithm>
#include <array>
#include <vector>

#include "picture/byte_view.h"
#include "picture/format_decoders.h"

namespace fotorake
{

namespace
{
// The fixed PCX header; the pixel stream starts right after it.
constexpr std::size_t kHeaderSize = 128;
constexpr std::uint32_t kDcxMagic = 0x3ADE68B1;

using Rgb = std::array<std::uint8_t, 3>;

// Expands the run-length stream scan line by scan line; runs may cross line ends.
class RunLengthReader
{
public:
    // position is where the pixel stream starts; with encoded false each byte is taken as a
    // literal.
    RunLengthReader(ByteView data, std::size_t position, bool encoded)
        : data_(data), position_(position), encoded_(encoded)
    {
    }

    // False when the data ends before the line is full.
    bool ReadLine(std::vector<std::uint8_t>& line)
    {
        for (std::size_t filled = 0; filled < line.size();)
        {
            if (pending_ == 0)
            {
                if (!data_.Has(position_, 1))
                    return false;
                const std::uint8_t byte = data_.U8(position_++);
                // A byte with both top bits set is a run: its low six bits count copies of the
                // next byte, so 0xC5 0x20 gives five 0x20 bytes.
                if (encoded_ && (byte & 0xC0) == 0xC0)
                {
                    if (!data_.Has(position_, 1))
                        return false;
                    pending_ = byte & 0x3F;
                    value_ = data_.U8(position_++);
                    continue;
                }
                line[filled++] = byte;
                continue;
            }
            // A run longer than the rest of the line fills it and keeps the remainder in pending_
            // for the next call: a run of 10 with 4 cells left leaves 6.
            const std::size_t take = std::min<std::size_t>(pending_, line.size() - filled);
            std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(filled), take, value_);
            filled += take;
            pending_ -= take;
        }
        return true;
    }

private:
    ByteView data_;
    std::size_t position_;
    bool encoded_;
    std::size_t pending_ = 0;
    std::uint8_t value_ = 0;
};

// The 256-colour palette trails the picture after a 0x0C marker; without it the picture is grey.
std::array<Rgb, 256> TrailingPalette(ByteView data)
{
    std::array<Rgb, 256> palette{};
    // The palette is the last 768 bytes, preceded by the 0x0C marker, and is only believed when
    // the file is long enough to hold a header before them.
    const bool present = data.Size() >= kHeaderSize + 769 && data.U8(data.Size() - 769) == 0x0C;
    for (std::size_t i = 0; i < palette.size(); ++i)
    {
        if (present)
        {
            const std::uint8_t* entry = data.At(data.Size() - 768 + 3 * i);
            palette[i] = {entry[0], entry[1], entry[2]};
        }
        else
            palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
    }
    return palette;
}

int BitAt(const std::uint8_t* plane, int x)
{
    // Bits are taken most significant first: x 10 reads bit 5 of byte 1.
    return (plane[x / 8] >> (7 - x % 8)) & 1;
}

DecodeResult DecodePcxPage(ByteView data, const DecodeRequest& request, DecodedPicture& picture)
{
    if (!data.Has(0, kHeaderSize) || data.U8(0) != 0x0A)
        return DecodeResult::Corrupt;
    const int encoding = data.U8(2);
    const int bits = data.U8(3);
    // Bounds are inclusive: xMin 0 and xMax 639 give 640 columns.
    const int width = data.U16LE(8) - data.U16LE(4) + 1;
    const int height = data.U16LE(10) - data.U16LE(6) + 1;
    const int planes = data.U8(65);
    // Bytes of one plane in one scan line, which may exceed what the width needs.
    const std::size_t bytesPerLine = data.U16LE(66);
    if (width <= 0 || height <= 0 || encoding > 1)
        return DecodeResult::Corrupt;
    const bool mono = bits == 1 && planes == 1;
    const bool sixteen = (bits == 1 && planes == 4) || (bits == 4 && planes == 1);
    const bool indexed = bits == 8 && planes == 1;
    const bool trueColour = bits == 8 && planes == 3;
    if (!mono && !sixteen && !indexed && !trueColour)
        return DecodeResult::Unsupported;
    // Each plane's line must hold the width's bits: 640 one-bit pixels need 80 bytes.
    if (bytesPerLine * 8 < static_cast<std::size_t>(width) * static_cast<std::size_t>(bits))
        return DecodeResult::Corrupt;
    if (!WithinPixelLimit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), request))
        return DecodeResult::TooLarge;

    std::array<Rgb, 256> palette{};
    if (sixteen)
    {
        // The sixteen colours sit in the header at offsets 16 to 63, three bytes each.
        for (std::size_t i = 0; i < 16; ++i)
            palette[i] = {data.U8(16 + 3 * i), data.U8(17 + 3 * i), data.U8(18 + 3 * i)};
    }
    else if (indexed)
        palette = TrailingPalette(data);
    else if (mono)
        palette[1] = {255, 255, 255};

    picture.fullWidth = width;
    picture.fullHeight = height;
    picture.bitmap.Reset(width, height);
    // One scan line holds all its planes one after another, each bytesPerLine long, so plane p of
    // column x is at p * bytesPerLine + x.
    std::vector<std::uint8_t> line(bytesPerLine * static_cast<std::size_t>(planes));
    RunLengthReader reader(data, kHeaderSize, encoding == 1);
    for (int y = 0; y < height; ++y)
    {
        if (!reader.ReadLine(line))
            return DecodeResult::Corrupt;
        std::uint8_t* target = picture.bitmap.Row(y);
        for (int x = 0; x < width; ++x, target += 4)
        {
            const auto column = static_cast<std::size_t>(x);
            if (trueColour)
            {
                PutBgra(target, line[column], line[bytesPerLine + column], line[2 * bytesPerLine + column]);
                continue;
            }
            int index = 0;
            // With four bits in one plane the high nibble comes first: column 3 takes the low
            // nibble of byte 1.
            if (indexed)
                index = line[column];
            else if (bits == 4)
                index = (line[column / 2] >> (column % 2 == 0 ? 4 : 0)) & 0x0F;
            else
            {
                // With four one-bit planes, plane p supplies bit p of the palette index.
                for (int plane = 0; plane < planes; ++plane)
                    index |= BitAt(line.data() + static_cast<std::size_t>(plane) * bytesPerLine, x) << plane;
            }
            const Rgb& colour = palette[static_cast<std::size_t>(index)];
            PutBgra(target, colour[0], colour[1], colour[2]);
        }
    }
    return DecodeResult::Ok;
}
} // namespace

DecodeResult DecodePcx(std::span<const std::uint8_t> bytes, const DecodeRequest& request, DecodedPicture& picture)
{
    const ByteView data(bytes);
    if (data.Has(0, 8) && data.U32LE(0) == kDcxMagic)
    {
        // A DCX directory gives the first page's offset after its magic number; a zero offset or
        // one past the data is refused.
        const std::size_t firstPage = data.U32LE(4);
        if (firstPage == 0 || firstPage >= bytes.size())
            return DecodeResult::Corrupt;
        // The page ends where the second begins, so its trailing palette is found.
        const std::size_t secondPage = data.Has(8, 4) ? data.U32LE(8) : 0;
        // Falls back to the end of the data when there is no second entry or it is not beyond the
        // first page.
        const std::size_t pageEnd = secondPage > firstPage && secondPage <= bytes.size() ? secondPage : bytes.size();
        return DecodePcxPage(ByteView(bytes.subspan(firstPage, pageEnd - firstPage)), request, picture);
    }
    return DecodePcxPage(data, request, picture);
}

} // namespace fotorake
