/*
 * Writes TIFF test pictures through libtiff to a temporary file and returns its bytes, together
 * with the BGRA bitmap a decoder should yield. LayoutOf maps a TiffKind to samples per pixel, bits
 * per sample and photometric interpretation. MakeTiff sets the tags from that layout and the
 * options, then fills one packed pixel buffer from a gradient while recording the expected pixels.
 * It then writes that buffer either as 16 by 16 tiles or as scanlines grouped in strips of 8 rows.
 * A failure to open the file or write a tile or scanline aborts.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include <tiffio.h>

#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

namespace fotorake
{

namespace
{
// Per-kind pixel format: sample count, bits per sample and the TIFF photometric value.
struct Layout
{
    int samples;
    int bits;
    int photometric;
};

// Rgb8, and any value outside the listed enumerators, falls through to 8-bit RGB.
Layout LayoutOf(TiffKind kind)
{
    switch (kind)
    {
    case TiffKind::Rgba8:
        return {4, 8, PHOTOMETRIC_RGB};
    case TiffKind::Grey8:
        return {1, 8, PHOTOMETRIC_MINISBLACK};
    case TiffKind::Palette8:
        return {1, 8, PHOTOMETRIC_PALETTE};
    case TiffKind::Rgb16:
        return {3, 16, PHOTOMETRIC_RGB};
    case TiffKind::Rgb8:
        break;
    }
    return {3, 8, PHOTOMETRIC_RGB};
}
} // namespace

TestPicture MakeTiff(int width, int height, const TiffOptions& options)
{
    const Layout layout = LayoutOf(options.kind);
    TestPicture picture;
    // Only Rgba8 gets a gradient with varying alpha.
    const BgraBitmap gradient = GradientBitmap(width, height, options.kind == TiffKind::Rgba8);
    picture.expected.Reset(width, height);

    // The file exists only inside this temporary directory; its bytes are read before `dir` goes
    // out of scope.
    TempDir dir;
    const auto file = dir / "picture.tif";
    // In libtiff's mode string, "b" selects big-endian and "l" little-endian byte order for the
    // file.
    TIFF* tiff = TIFFOpen(file.c_str(), options.bigEndian ? "wb" : "wl");
    if (tiff == nullptr)
        std::abort();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, options.compressed ? COMPRESSION_LZW : COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, options.resolutionUnit);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, options.xResolution);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, options.yResolution);
    if (options.kind == TiffKind::Rgba8)
    {
        // Marked as unassociated alpha, so colour is not premultiplied and the expected pixel
        // keeps the gradient's colour bytes next to g[3].
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // TIFF colour maps hold 16-bit values; multiplying by 257 repeats the byte, so 0x80 becomes
    // 0x8080 and 0xFF becomes 0xFFFF.
    std::vector<std::uint16_t> red(256), green(256), blue(256);
    if (options.kind == TiffKind::Palette8)
    {
        for (int i = 0; i < 256; ++i)
        {
            const std::uint32_t c = TestPaletteColour(i);
            red[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(((c >> 16) & 0xFF) * 257);
            green[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(((c >> 8) & 0xFF) * 257);
            blue[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>((c & 0xFF) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }

    // Bytes per pixel: 4 for Rgba8, 6 for Rgb16, 3 for Rgb8, 1 for Grey8 and Palette8.
    const std::size_t pixelBytes = static_cast<std::size_t>(layout.samples * layout.bits / 8);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * pixelBytes);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t* g = gradient.Pixel(x, y);
            // Rows are stored back to back with no padding, so pixel (x, y) starts at (y * width +
            // x) * pixelBytes.
            std::uint8_t* out = pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                                 static_cast<std::size_t>(x)) *
                                                    pixelBytes;
            std::uint8_t* expected = picture.expected.Pixel(x, y);
            switch (options.kind)
            {
            case TiffKind::Grey8:
                // Grey takes the gradient's green byte.
                out[0] = g[1];
                PutBgra(expected, g[1], g[1], g[1]);
                break;
            case TiffKind::Palette8:
            {
                const int index = TestPaletteIndex(x, y, 256);
                out[0] = static_cast<std::uint8_t>(index);
                const std::uint32_t c = TestPaletteColour(index);
                PutBgra(expected, static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c));
                break;
            }
            case TiffKind::Rgb16:
                // Native byte order: libtiff swaps 16-bit samples for a big-endian file itself.
                for (int c = 0; c < 3; ++c)
                {
                    // c = 0 writes red from g[2], then green and blue; times 257 the 16-bit value
                    // maps back to the same 8-bit byte.
                    const std::uint16_t value = static_cast<std::uint16_t>(g[2 - c] * 257);
                    std::memcpy(out + 2 * c, &value, 2);
                }
                PutBgra(expected, g[2], g[1], g[0]);
                break;
            default:
                // Rgb8 and Rgba8 write R, G, B from the BGRA gradient, plus alpha for Rgba8.
                out[0] = g[2];
                out[1] = g[1];
                out[2] = g[0];
                if (options.kind == TiffKind::Rgba8)
                    out[3] = g[3];
                PutBgra(expected, g[2], g[1], g[0], options.kind == TiffKind::Rgba8 ? g[3] : 255);
                break;
            }
        }
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * pixelBytes;
    if (options.tiled)
    {
        // TIFF requires tile width and length to be multiples of 16.
        constexpr int kTile = 16;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(kTile * kTile) * pixelBytes);
        for (int ty = 0; ty < height; ty += kTile)
        {
            for (int tx = 0; tx < width; tx += kTile)
            {
                // Tiles on the right and bottom edges only partly cover the picture; the uncovered
                // part is written as zeros.
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(ty + kTile, height); ++y)
                {
                    // Width 40 with tx = 32 copies 8 pixels per row, leaving the other 8 of the
                    // tile cleared.
                    const std::size_t columns = static_cast<std::size_t>(std::min(kTile, width - tx)) * pixelBytes;
                    std::memcpy(tile.data() + static_cast<std::size_t>((y - ty) * kTile) * pixelBytes,
                                pixels.data() + static_cast<std::size_t>(y) * rowBytes +
                                    static_cast<std::size_t>(tx) * pixelBytes,
                                columns);
                }
                // Tiles are addressed by their pixel origin; depth and sample index are 0 for
                // contiguous single-plane data.
                if (TIFFWriteTile(tiff, tile.data(), static_cast<std::uint32_t>(tx), static_cast<std::uint32_t>(ty), 0,
                                  0) < 0)
                    std::abort();
            }
        }
    }
    else
    {
        // Eight rows per strip, so a picture 20 rows high is written in 3 strips.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
        for (int y = 0; y < height; ++y)
        {
            // Scanlines are written top to bottom, the order libtiff needs when the data is
            // compressed.
            if (TIFFWriteScanline(tiff, pixels.data() + static_cast<std::size_t>(y) * rowBytes,
                                  static_cast<std::uint32_t>(y), 0) < 0)
                std::abort();
        }
    }
    // Closing flushes the remaining data and the directory, so the file is complete only after
    // this call.
    TIFFClose(tiff);
    picture.bytes = ReadFileBytes(file);
    return picture;
}

} // namespace fotorake
