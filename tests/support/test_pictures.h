#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/bgra_bitmap.h"

namespace fotorake
{

// Pictures made by the tests themselves, with the format libraries' own writers (PNG, JPEG, GIF, TIFF)
// or written by hand (BMP, PCX), each with the bitmap a decoder should produce from it.
struct TestPicture
{
    std::string bytes;
    BgraBitmap expected;
};

// Smooth colours that survive lossy coding; with alpha, the fourth byte varies across the picture.
[[nodiscard]] BgraBitmap GradientBitmap(int width, int height, bool withAlpha = false);
// The colour of palette entry `index` in every paletted test picture, and the index at a pixel.
[[nodiscard]] std::uint32_t TestPaletteColour(int index); // 0xRRGGBB
[[nodiscard]] int TestPaletteIndex(int x, int y, int colours);

// colourType and bitDepth as PNG names them (0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA).
[[nodiscard]] TestPicture MakePng(int width, int height, int colourType, int bitDepth, bool interlaced = false);

enum class JpegColour
{
    Grey,
    Rgb,
    Cmyk
};
struct JpegOptions
{
    JpegColour colour = JpegColour::Rgb;
    bool progressive = false;
    int densityUnit = 1; // 0 none, 1 inch, 2 centimetre
    int density = 72;
    int quality = 90;
};
[[nodiscard]] TestPicture MakeJpeg(int width, int height, const JpegOptions& options = {});

struct GifOptions
{
    int frames = 1;
    bool interlaced = false;
    int transparentIndex = -1;
    int screenWidth = 0; // 0: the frame's size
    int screenHeight = 0;
    int left = 0;
    int top = 0;
};
// Frames of 16 colours from the test palette; `expected` is the first frame on the screen.
[[nodiscard]] TestPicture MakeGif(int width, int height, const GifOptions& options = {});

// One frame of an animation: a rectangle of one palette colour; with a transparent index, every other
// pixel (x + y odd) is transparent.
struct GifTestFrame
{
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    int colourIndex = 1;
    int delay = 10; // hundredths of a second; -1 writes no graphic control extension
    int disposal = 0;
    int transparentIndex = -1;
    bool faulty = false; // written with image data that no decoder accepts
};
// A GIF89a with the 16 test palette colours as its global table (background index 0).
[[nodiscard]] std::string MakeAnimatedGif(int screenWidth, int screenHeight, const std::vector<GifTestFrame>& frames);

enum class TiffKind
{
    Rgb8,
    Rgba8,
    Grey8,
    Palette8,
    Rgb16,
};
struct TiffOptions
{
    TiffKind kind = TiffKind::Rgb8;
    bool bigEndian = false;
    int resolutionUnit = 2; // 1 none, 2 inch, 3 centimetre
    float xResolution = 72;
    float yResolution = 72;
    bool tiled = false;
    bool compressed = false; // LZW
};
[[nodiscard]] TestPicture MakeTiff(int width, int height, const TiffOptions& options = {});

struct BmpOptions
{
    int bits = 24; // 1, 4, 8, 16, 24 or 32
    bool coreHeader = false;
    bool topDown = false;
    bool runLength = false; // RLE8 for 8 bits, RLE4 for 4 bits
    bool bitFields = false; // 16 bits as 5-6-5, 32 bits with masks
    std::uint32_t pixelsPerMetre = 2835;
};
[[nodiscard]] TestPicture MakeBmp(int width, int height, const BmpOptions& options = {});

// bits x planes: 1x1, 1x4, 4x1, 8x1 (with its trailing palette) or 8x3.
[[nodiscard]] TestPicture MakePcx(int width, int height, int bits, int planes, int dpi = 150);

// A PNG whose header claims the given size, with a valid header checksum and a scrap of image data.
[[nodiscard]] std::string MakePngClaiming(std::uint32_t width, std::uint32_t height);

// One frame of an animation made for the tests: the whole canvas (WebP, AVIF) or a rectangle of it (APNG).
struct AnimationTestFrame
{
    BgraBitmap pixels;
    int durationMs = 100;
    int left = 0;
    int top = 0;
    int dispose = 0;        // APNG: 0 none, 1 background, 2 previous
    bool blendOver = false; // APNG: draw over the canvas rather than replace it
};

struct WebpOptions
{
    bool lossless = false;
    bool alpha = false;
};
// With libwebp's encoder; `expected` is the gradient written (lossy coding comes near it, not to it).
[[nodiscard]] TestPicture MakeWebp(int width, int height, const WebpOptions& options = {});
// With libwebp's animation encoder, lossless, every frame kept as given.
[[nodiscard]] std::string MakeAnimatedWebp(const std::vector<AnimationTestFrame>& frames, int loops);

// With libavif's encoder at 4:4:4 and the finest quantizer; `expected` is the gradient written.
[[nodiscard]] TestPicture MakeAvif(int width, int height, bool alpha = false, int depth = 8);
[[nodiscard]] std::string MakeAvifSequence(const std::vector<AnimationTestFrame>& frames);

// An animated PNG written chunk by chunk (8-bit RGBA). With a separate default image, that image is the
// file's IDAT and no frame of the animation.
[[nodiscard]] std::string MakeApng(int width, int height, const std::vector<AnimationTestFrame>& frames, int plays,
                                   const BgraBitmap* separateDefaultImage = nullptr);

} // namespace fotorake
