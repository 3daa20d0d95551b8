/*
 * Builds PNG test pictures in memory with libpng, together with the BGRA bitmap a decoder should
 * produce from them. MakePng starts from a gradient and turns each pixel into samples for the
 * requested PNG colour type and bit depth. It packs those samples into rows and writes into
 * picture.expected the colour those stored samples stand for. libpng's output is appended to the
 * picture's byte string through a write callback, and any libpng error aborts the process.
 * MakePngClaiming writes only a header declaring the given size, followed by a few image-data
 * bytes.
 */
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <png.h>

#include "tests/support/test_pictures.h"

namespace fotorake
{

namespace
{
// libpng write callback: png_set_write_fn stores the target std::string as the io pointer, so each
// block libpng emits is appended in the order it is written.
void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Output goes to a string in memory, so a flush has nothing to do.
void NoFlush(png_structp) {}

// A test picture that cannot be written is a broken test: stop at once, without any longjmp.
[[noreturn]] void AbortOnError(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "libpng: %s\n", message);
    std::abort();
}

// Writes one sample of `depth` bits at sample position `index` of a packed row.
void PutSample(std::vector<png_byte>& row, std::size_t index, int depth, unsigned value)
{
    // 16-bit samples are stored high byte first, as PNG requires.
    if (depth == 16)
    {
        row[2 * index] = static_cast<png_byte>(value >> 8);
        row[2 * index + 1] = static_cast<png_byte>(value);
    }
    else if (depth == 8)
        row[index] = static_cast<png_byte>(value);
    else
    {
        // Depths below 8 pack samples from the most significant bit down. For depth 2 and index 5:
        // bit is 10, so byte 1, shift 8 - 2 - 2 = 4, and the value lands in bits 5..4. The OR
        // relies on the row starting zeroed and on value fitting in `depth` bits.
        const std::size_t bit = index * static_cast<std::size_t>(depth);
        row[bit / 8] = static_cast<png_byte>(row[bit / 8] | (value << (8 - depth - static_cast<int>(bit % 8))));
    }
}
} // namespace

// colourType uses PNG's numeric codes: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with
// alpha. The gradient carries alpha only for codes 4 and 6.
TestPicture MakePng(int width, int height, int colourType, int bitDepth, bool interlaced)
{
    TestPicture picture;
    const BgraBitmap gradient = GradientBitmap(width, height, colourType == 4 || colourType == 6);
    picture.expected.Reset(width, height);
    // Samples per pixel; palette and plain grey store one.
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // Largest sample at this depth, e.g. 15 for 4 bits and 65535 for 16.
    const unsigned maximum = (1u << bitDepth) - 1;

    // AbortOnError never returns, so no setjmp is needed and the structs are only destroyed on the
    // success path at the end.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, AbortOnError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &picture.bytes, AppendToString, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A palette picture gets a full table of 2^depth entries, e.g. 16 for depth 4; other types get
    // none.
    const int colours = colourType == 3 ? 1 << bitDepth : 0;
    std::vector<png_color> palette(static_cast<std::size_t>(colours));
    for (int i = 0; i < colours; ++i)
    {
        const std::uint32_t c = TestPaletteColour(i);
        palette[static_cast<std::size_t>(i)] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                                                static_cast<png_byte>(c)};
    }
    // PLTE has to be set before png_write_info, which writes the header chunks.
    if (colourType == 3)
        png_set_PLTE(png, info, palette.data(), colours);
    png_write_info(png, info);

    // Bits per row rounded up to whole bytes: width 5, one channel, depth 1 gives (5 + 7) / 8 = 1
    // byte.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * channels * bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height), std::vector<png_byte>(rowBytes));
    for (int y = 0; y < height; ++y)
    {
        auto& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t* g = gradient.Pixel(x, y);
            const auto index = static_cast<std::size_t>(x) * static_cast<std::size_t>(channels);
            std::uint8_t* out = picture.expected.Pixel(x, y);
            if (colourType == 3)
            {
                // The stored sample is the palette index, and the expected pixel is that entry's
                // colour.
                const int entry = TestPaletteIndex(x, y, colours);
                PutSample(row, index, bitDepth, static_cast<unsigned>(entry));
                const std::uint32_t c = TestPaletteColour(entry);
                PutBgra(out, static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c));
                continue;
            }
            // Samples are scaled to the bit depth; 16-bit ones repeat their byte so they scale back exactly.
            auto sample = [&](std::uint8_t value)
            { return bitDepth == 16 ? value * 257u : (value * maximum + 127) / 255; };
            // eight maps a stored sample back to 8 bits, and the expected pixel uses that value,
            // not the gradient's. Example at depth 4 with gradient 200: sample gives (200 * 15 +
            // 127) / 255 = 12, and eight(12) = 12 * 255 / 15 = 204.
            auto eight = [&](unsigned value)
            { return static_cast<std::uint8_t>(bitDepth == 16 ? value / 257 : value * 255 / maximum); };
            if (colourType == 0 || colourType == 4)
            {
                // Grey pictures take the gradient's green byte, since g is laid out B, G, R, A.
                const unsigned grey = sample(g[1]);
                PutSample(row, index, bitDepth, grey);
                if (colourType == 4)
                    PutSample(row, index + 1, bitDepth, sample(g[3]));
                PutBgra(out, eight(grey), eight(grey), eight(grey), colourType == 4 ? g[3] : 255);
            }
            else
            {
                // RGB order reversed from the BGRA gradient. At depth 8 the samples equal the
                // bytes, and at 16 a byte times 257 divides back exactly, so the expected pixel
                // takes the gradient bytes unchanged.
                PutSample(row, index, bitDepth, sample(g[2]));
                PutSample(row, index + 1, bitDepth, sample(g[1]));
                PutSample(row, index + 2, bitDepth, sample(g[0]));
                if (colourType == 6)
                    PutSample(row, index + 3, bitDepth, sample(g[3]));
                PutBgra(out, g[2], g[1], g[0], colourType == 6 ? g[3] : 255);
            }
        }
    }
    // png_write_image takes an array of row pointers; `rows` owns the bytes and outlives the call.
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    // With ADAM7 set in the header, png_write_image runs the interlace passes over these full rows
    // itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return picture;
}

// Produces only a header claiming width by height, for tests that must reject or limit such a
// picture before decoding it.
std::string MakePngClaiming(std::uint32_t width, std::uint32_t height)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, AbortOnError, nullptr);
    png_infop info = png_create_info_struct(png);
    // Raised user limits let the writer accept dimensions far beyond what a real test picture
    // would use.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_write_fn(png, &bytes, AppendToString, NoFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The writer is destroyed right after the header, so libpng writes no image data or end chunk;
    // the appended bytes follow the header directly.
    png_destroy_write_struct(&png, &info);
    // A few bytes of an image data chunk; nothing should ever get to read them.
    bytes.append(std::string("\0\0\0\x04IDAT\x78\x9c\x03\x00\0\0\0\0", 16));
    return bytes;
}

} // namespace fotorake
