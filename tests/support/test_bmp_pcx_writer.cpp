// Bitmaps and PCX pictures written by hand, byte by byte from their formats.
#include <algorithm>
#include <vector>

#include "tests/support/byte_builder.h"
#include "tests/support/test_pictures.h"

namespace fotorake
{

namespace
{
// TestPaletteColour packs 0xRRGGBB, so shifting by 16 and 8 and casting to a byte picks out red,
// green and blue in turn.
void PutPaletteColour(std::uint8_t* pixel, int index)
{
    const std::uint32_t c = TestPaletteColour(index);
    PutBgra(pixel, static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c));
}

// RLE8/RLE4 for one row of palette indexes: runs of equal pixels, and absolute runs for stretches of
// three or more differing ones.
void EncodeRunLengthRow(const std::vector<int>& row, bool fourBits, ByteBuilder& out)
{
    // The row is written as a series of chunks: an encoded run (count, value), a run of one for a
    // lone pixel, or an absolute run (0, count, indexes). In RLE4 a run's value byte holds two
    // pixels, so the index is doubled into both nibbles (5 * 17 = 0x55) to keep the run one
    // colour.
    std::size_t x = 0;
    while (x < row.size())
    {
        std::size_t run = 1;
        // The count is a single byte, so a run stops at 255.
        while (x + run < row.size() && row[x + run] == row[x] && run < 255)
            ++run;
        if (run >= 2)
        {
            out.U8(static_cast<std::uint32_t>(run)).U8(static_cast<std::uint32_t>(fourBits ? row[x] * 17 : row[x]));
            x += run;
            continue;
        }
        std::size_t literal = 1;
        // The literal stretch stops just before a pixel that starts a pair of equal ones, leaving
        // the pair to be coded as a run. For the row 1,2,3,4,4 this gives literal 3, written as
        // 0,3,1,2,3 plus one pad byte, then the run 2,4.
        while (x + literal < row.size() && literal < 255 &&
               !(x + literal + 1 < row.size() && row[x + literal] == row[x + literal + 1]))
            ++literal;
        // Absolute counts 0, 1 and 2 are escape codes (end of line, end of bitmap, delta), so
        // shorter stretches go out one pixel at a time as runs of one.
        if (literal < 3)
        {
            out.U8(1).U8(static_cast<std::uint32_t>(fourBits ? row[x] * 17 : row[x]));
            ++x;
            continue;
        }
        out.U8(0).U8(static_cast<std::uint32_t>(literal));
        std::size_t bytes = 0;
        // In RLE4 two indexes share a byte, high nibble first; an odd count leaves the last low
        // nibble 0. `bytes` counts the bytes written, not the pixels.
        for (std::size_t i = 0; i < literal; i += fourBits ? 2 : 1, ++bytes)
        {
            if (fourBits)
                out.U8(static_cast<std::uint32_t>(row[x + i] << 4 | (i + 1 < literal ? row[x + i + 1] : 0)));
            else
                out.U8(static_cast<std::uint32_t>(row[x + i]));
        }
        // Absolute runs must end on a 16-bit boundary, so an odd byte count gets one zero byte.
        if (bytes % 2 == 1)
            out.U8(0);
        x += literal;
    }
    out.U8(0).U8(0); // end of line
}

// PCX run-length coding of one plane line: runs up to 63, and bytes that look like a count are coded
// as runs of one.
void EncodePcxLine(const std::vector<std::uint8_t>& line, ByteBuilder& out)
{
    // A byte with both top bits set is read as a count (0xC0 | n, n up to 63 in the low six bits).
    // A lone byte below 0xC0 is written bare, but a lone 0xC5 must go out as C1 C5 so it is not
    // taken as a count.
    std::size_t i = 0;
    while (i < line.size())
    {
        std::size_t run = 1;
        while (i + run < line.size() && line[i + run] == line[i] && run < 63)
            ++run;
        if (run > 1 || line[i] >= 0xC0)
            out.U8(0xC0 | static_cast<std::uint32_t>(run));
        out.U8(line[i]);
        i += run;
    }
}
} // namespace

// The file is assembled as file header, info header, optional masks, palette and pixel rows. The
// rows are bottom-up unless topDown, and `expected` is filled with each pixel as it is coded.
TestPicture MakeBmp(int width, int height, const BmpOptions& options)
{
    TestPicture picture;
    picture.expected.Reset(width, height);
    const BgraBitmap gradient = GradientBitmap(width, height);
    const int bits = options.bits;
    // Only palette depths get a palette: 2 to the power of bits (16 at 4 bits), and 0 otherwise.
    // The same number is written as the header's colours-used field.
    const int colours = bits <= 8 ? 1 << bits : 0;
    const bool rle = options.runLength && (bits == 4 || bits == 8);
    // The BMP compression codes are 1 RLE8, 2 RLE4, 3 bit fields and 0 none. runLength is ignored
    // at any depth but 4 or 8.
    const std::uint32_t compression = rle ? (bits == 8 ? 1 : 2) : options.bitFields ? 3 : 0;

    ByteBuilder pixels;
    for (int row = 0; row < height; ++row)
    {
        // File row 0 is the bottom of the picture unless the rows are top-down.
        const int y = options.topDown ? row : height - 1 - row;
        if (rle)
        {
            std::vector<int> indexes;
            for (int x = 0; x < width; ++x)
            {
                indexes.push_back(TestPaletteIndex(x, y, colours));
                PutPaletteColour(picture.expected.Pixel(x, y), indexes.back());
            }
            EncodeRunLengthRow(indexes, bits == 4, pixels);
            continue;
        }
        // Each row is padded to whole 32-bit words; 5 pixels at 4 bits are 20 bits, which take (20
        // + 31) / 32 * 4 = 4 bytes.
        std::vector<std::uint8_t> line(static_cast<std::size_t>((width * bits + 31) / 32 * 4));
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t* g = gradient.Pixel(x, y);
            std::uint8_t* expected = picture.expected.Pixel(x, y);
            const auto ux = static_cast<std::size_t>(x);
            if (bits <= 8)
            {
                const int index = TestPaletteIndex(x, y, colours);
                const std::size_t bit = ux * static_cast<std::size_t>(bits);
                // Pixels are packed most significant bit first; at 4 bits, pixel 1 starts at bit 4
                // and is shifted by 8 - 4 - 4 = 0 into the low nibble.
                line[bit / 8] =
                    static_cast<std::uint8_t>(line[bit / 8] | index << (8 - bits - static_cast<int>(bit % 8)));
                PutPaletteColour(expected, index);
            }
            else if (bits == 16)
            {
                // 5-6-5 with bit fields, else 5-5-5.
                const unsigned red = g[2] >> 3;
                const unsigned green = options.bitFields ? g[1] >> 2 : g[1] >> 3;
                const unsigned blue = g[0] >> 3;
                // In 5-6-5 red starts at bit 11 after a 6-bit green, and in 5-5-5 at bit 10.
                // `expected` widens each field back to 8 bits as v * 255 / max, so 31 gives 255
                // and 16 gives 131.
                const unsigned value =
                    options.bitFields ? red << 11 | green << 5 | blue : red << 10 | green << 5 | blue;
                // 16-bit pixels are stored little-endian.
                line[2 * ux] = static_cast<std::uint8_t>(value);
                line[2 * ux + 1] = static_cast<std::uint8_t>(value >> 8);
                PutBgra(expected, static_cast<std::uint8_t>(red * 255 / 31),
                        static_cast<std::uint8_t>(options.bitFields ? green * 255 / 63 : green * 255 / 31),
                        static_cast<std::uint8_t>(blue * 255 / 31));
            }
            else if (bits == 24)
            {
                // The gradient's first three bytes are already in BMP's blue, green, red order.
                std::copy_n(g, 3, line.data() + 3 * ux);
                PutBgra(expected, g[2], g[1], g[0]);
            }
            else if (options.bitFields) // masks 0xFF000000 red, 0x00FF0000 green, 0x0000FF00 blue
            {
                // With these masks blue lands in byte 1, green in byte 2 and red in byte 3 of the
                // little-endian word. The low byte is a non-zero filler that no mask covers.
                line[4 * ux] = 0x5A; // unused low byte
                line[4 * ux + 1] = g[0];
                line[4 * ux + 2] = g[1];
                line[4 * ux + 3] = g[2];
                PutBgra(expected, g[2], g[1], g[0]);
            }
            else
            {
                std::copy_n(g, 3, line.data() + 4 * ux);
                line[4 * ux + 3] = 0; // unused, so the picture is still opaque
                PutBgra(expected, g[2], g[1], g[0]);
            }
        }
        pixels.Bytes(std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
    }
    if (rle)
        pixels.U8(0).U8(1); // end of bitmap

    ByteBuilder palette;
    for (int i = 0; i < colours; ++i)
    {
        const std::uint32_t c = TestPaletteColour(i);
        // Palette entries are blue, green, red, with a fourth reserved byte only after the 40-byte
        // header; the 12-byte core header uses 3-byte entries.
        palette.U8(c & 0xFF).U8(c >> 8 & 0xFF).U8(c >> 16 & 0xFF);
        if (!options.coreHeader)
            palette.U8(0);
    }
    ByteBuilder masks;
    // The masks sit between the 40-byte header and the palette.
    if (options.bitFields && !options.coreHeader)
    {
        if (bits == 16)
            masks.U32LE(0xF800).U32LE(0x07E0).U32LE(0x001F);
        else
            masks.U32LE(0xFF000000).U32LE(0x00FF0000).U32LE(0x0000FF00);
    }
    const std::uint32_t headerSize = options.coreHeader ? 12 : 40;
    // The pixel offset counts the 14-byte file header, the info header, the masks and the palette;
    // 8 bits with a 40-byte header gives 14 + 40 + 256 * 4 = 1078.
    const auto offset = static_cast<std::uint32_t>(14 + headerSize + masks.Size() + palette.Size());
    ByteBuilder file;
    // File header: "BM", total file size, a reserved zero word, then the pixel offset.
    file.Bytes("BM").U32LE(offset + static_cast<std::uint32_t>(pixels.Size())).U32LE(0).U32LE(offset);
    if (options.coreHeader)
        file.U32LE(12)
            .U16LE(static_cast<std::uint32_t>(width))
            .U16LE(static_cast<std::uint32_t>(height))
            .U16LE(1)
            .U16LE(static_cast<std::uint32_t>(bits));
    else
        file.U32LE(40)
            .U32LE(static_cast<std::uint32_t>(width))
            .U32LE(static_cast<std::uint32_t>(options.topDown ? -height : height))
            .U16LE(1)
            .U16LE(static_cast<std::uint32_t>(bits))
            .U32LE(compression)
            .U32LE(static_cast<std::uint32_t>(pixels.Size()))
            .U32LE(options.pixelsPerMetre)
            .U32LE(options.pixelsPerMetre)
            .U32LE(static_cast<std::uint32_t>(colours))
            .U32LE(0);
    file.Bytes(masks.Str()).Bytes(palette.Str()).Bytes(pixels.Str());
    picture.bytes = file.Str();
    return picture;
}

TestPicture MakePcx(int width, int height, int bits, int planes, int dpi)
{
    TestPicture picture;
    picture.expected.Reset(width, height);
    const BgraBitmap gradient = GradientBitmap(width, height);
    // Each plane line is rounded up to an even number of bytes; 5 pixels at 1 bit take (5 + 15) /
    // 16 * 2 = 2.
    const int bytesPerLine = (width * bits + 15) / 16 * 2;
    // 8x1 uses the 256-entry trailing palette. Otherwise there are 2^(bits * planes) colours: 2
    // for 1x1 and 16 for 1x4 or 4x1. The value is not used for 8x3.
    const int colours = bits == 8 && planes == 1 ? 256 : 1 << (bits * planes);

    ByteBuilder file;
    // PCX header: manufacturer 0x0A, version 5, encoding 1 (run-length), bits per pixel, then a
    // window whose minimum corner is 0,0.
    file.U8(0x0A).U8(5).U8(1).U8(static_cast<std::uint32_t>(bits)).U16LE(0).U16LE(0);
    // The window's maximum corner is inclusive, hence width - 1 and height - 1.
    file.U16LE(static_cast<std::uint32_t>(width - 1)).U16LE(static_cast<std::uint32_t>(height - 1));
    file.U16LE(static_cast<std::uint32_t>(dpi)).U16LE(static_cast<std::uint32_t>(dpi));
    // The header holds a 16-entry palette as red, green, blue.
    for (int i = 0; i < 16; ++i)
    {
        const std::uint32_t c = TestPaletteColour(i);
        file.U8(c >> 16 & 0xFF).U8(c >> 8 & 0xFF).U8(c & 0xFF);
    }
    // Reserved byte, plane count, bytes per plane line and palette info 1; the rest of the
    // 128-byte header is zero.
    file.U8(0).U8(static_cast<std::uint32_t>(planes)).U16LE(static_cast<std::uint32_t>(bytesPerLine)).U16LE(1);
    file.Zeros(128 - file.Size());

    for (int y = 0; y < height; ++y)
    {
        // One zeroed line per plane, so the padding bytes after the last pixel stay 0.
        std::vector<std::vector<std::uint8_t>> lines(static_cast<std::size_t>(planes),
                                                     std::vector<std::uint8_t>(static_cast<std::size_t>(bytesPerLine)));
        for (int x = 0; x < width; ++x)
        {
            const auto ux = static_cast<std::size_t>(x);
            std::uint8_t* expected = picture.expected.Pixel(x, y);
            if (planes == 3)
            {
                const std::uint8_t* g = gradient.Pixel(x, y);
                // 8x3 stores the red, green and blue planes in that order.
                lines[0][ux] = g[2];
                lines[1][ux] = g[1];
                lines[2][ux] = g[0];
                PutBgra(expected, g[2], g[1], g[0]);
                continue;
            }
            const int index = TestPaletteIndex(x, y, colours);
            if (bits == 8)
                lines[0][ux] = static_cast<std::uint8_t>(index);
            else if (bits == 4)
                lines[0][ux / 2] = static_cast<std::uint8_t>(lines[0][ux / 2] | index << (ux % 2 == 0 ? 4 : 0));
            else
                for (int p = 0; p < planes; ++p)
                    lines[static_cast<std::size_t>(p)][ux / 8] = static_cast<std::uint8_t>(
                        lines[static_cast<std::size_t>(p)][ux / 8] | ((index >> p) & 1) << (7 - ux % 8));
            // With two colours, `expected` is black or white rather than the palette colours.
            if (colours == 2)
                PutBgra(expected, index != 0 ? 255 : 0, index != 0 ? 255 : 0, index != 0 ? 255 : 0);
            else
                PutPaletteColour(expected, index);
        }
        // Each plane line is compressed separately, in plane order, for every scan line.
        for (const auto& line : lines)
            EncodePcxLine(line, file);
    }
    if (bits == 8 && planes == 1)
    {
        // The byte 0x0C introduces the 256-entry red, green, blue palette at the end of the file.
        file.U8(0x0C);
        for (int i = 0; i < 256; ++i)
        {
            const std::uint32_t c = TestPaletteColour(i);
            file.U8(c >> 16 & 0xFF).U8(c >> 8 & 0xFF).U8(c & 0xFF);
        }
    }
    picture.bytes = file.Str();
    return picture;
}

} // namespace fotorake
