/*
 * Makes synthetic photograph-like pictures and the scaled, cropped and recompressed copies a
 * picture site might keep of them. PhotoLikeBitmap paints a seeded random scene into a BGRA
 * bitmap; CroppedBy and ScaledTo derive new bitmaps from one; JpegAtQuality encodes any of them
 * into memory with libjpeg. OriginalAndCopies chains these to turn one seed into five named JPEG
 * files, the original first. Within one standard library the same seed and size give the same
 * picture, since every random value comes from one seeded generator drawn in a fixed order.
 */
#include "tests/support/look_alike_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <jpeglib.h>

#include "picture/box_filter.h"

namespace fotorake
{

namespace
{
// Clamping before the cast makes out-of-range values saturate at 0 or 255 instead of wrapping; the
// fraction is dropped.
std::uint8_t Clamp(double value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

// An ellipse in picture-relative coordinates (0..1 across width and height), rotated by `angle`
// radians, with its colour and a strength of 0.5 to 1 saying how far it covers what lies beneath.
struct Blob
{
    double x, y, radiusX, radiusY, angle;
    double red, green, blue, strength;
};
} // namespace

BgraBitmap PhotoLikeBitmap(int width, int height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Each background channel falls between 40 and 220.
    const double skyRed = 40 + 180 * unit(random);
    const double skyGreen = 40 + 180 * unit(random);
    const double skyBlue = 40 + 180 * unit(random);
    const double lightAngle = 6.283 * unit(random);
    // The raw generator output modulo 10 gives between 14 and 23 blobs.
    std::vector<Blob> blobs(14 + random() % 10);
    for (Blob& blob : blobs)
    {
        blob = {unit(random),
                unit(random),
                0.05 + 0.3 * unit(random),
                0.05 + 0.3 * unit(random),
                3.1416 * unit(random),
                255 * unit(random),
                255 * unit(random),
                255 * unit(random),
                0.5 + 0.5 * unit(random)};
    }
    // The same grain value is added to all three channels, so it changes brightness, not hue.
    std::normal_distribution<double> grain(0.0, 4.0);
    BgraBitmap bitmap;
    bitmap.Reset(width, height);
    for (int py = 0; py < height; ++py)
    {
        const double y = (py + 0.5) / height;
        for (int px = 0; px < width; ++px)
        {
            const double x = (px + 0.5) / width;
            // The light slopes across the picture in the chosen direction; at a corner it is at
            // most 0.2·(|cos|+|sin|) ≈ 0.28 from 0.6, so it stays within about 0.32 to 0.88.
            const double light = 0.6 + 0.4 * std::cos(lightAngle) * (x - 0.5) + 0.4 * std::sin(lightAngle) * (y - 0.5);
            double red = skyRed * light;
            double green = skyGreen * light;
            double blue = skyBlue * light;
            for (const Blob& blob : blobs)
            {
                const double dx = x - blob.x;
                const double dy = y - blob.y;
                // Rotating the offset into the blob's own axes and dividing by its radii turns the
                // ellipse into the unit circle, so r < 1 means inside.
                const double u = (dx * std::cos(blob.angle) + dy * std::sin(blob.angle)) / blob.radiusX;
                const double v = (-dx * std::sin(blob.angle) + dy * std::cos(blob.angle)) / blob.radiusY;
                const double r = u * u + v * v;
                if (r >= 1)
                    continue;
                // Soft edges, like things slightly out of focus.
                const double cover = blob.strength * std::min(1.0, (1 - r) * 4);
                // Blending toward the blob's colour means later blobs paint over earlier ones
                // where they overlap.
                red += (blob.red - red) * cover;
                green += (blob.green - green) * cover;
                blue += (blob.blue - blue) * cover;
            }
            const double noise = grain(random);
            PutBgra(bitmap.Pixel(px, py), Clamp(red + noise), Clamp(green + noise), Clamp(blue + noise));
        }
    }
    return bitmap;
}

std::string JpegAtQuality(const BgraBitmap& bitmap, int quality)
{
    // The standard error manager ends the process on a libjpeg error, so no failure result is
    // returned.
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates `buffer` and sets `size` as it writes; the bytes are copied out and the
    // buffer released with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(bitmap.Width());
    info.image_height = static_cast<JDIMENSION>(bitmap.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE keeps the quantization tables within baseline JPEG limits, which matters at low
    // qualities.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(bitmap.Width()) * 3);
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        for (int x = 0; x < bitmap.Width(); ++x)
        {
            const std::uint8_t* pixel = bitmap.Pixel(x, y);
            JSAMPLE* out = row.data() + static_cast<std::size_t>(x) * 3;
            // BGRA is reordered to RGB and the alpha byte is dropped.
            out[0] = pixel[2];
            out[1] = pixel[1];
            out[2] = pixel[0];
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

BgraBitmap CroppedBy(const BgraBitmap& bitmap, int percent)
{
    // Integer division: 1000 pixels at 5 % cuts 50, 25 from each side; with an odd cut the extra
    // pixel comes off the right or bottom.
    const int cutWidth = bitmap.Width() * percent / 100;
    const int cutHeight = bitmap.Height() * percent / 100;
    BgraBitmap cropped;
    cropped.Reset(bitmap.Width() - cutWidth, bitmap.Height() - cutHeight);
    for (int y = 0; y < cropped.Height(); ++y)
    {
        const std::uint8_t* from = bitmap.Pixel(cutWidth / 2, y + cutHeight / 2);
        std::copy(from, from + cropped.Stride(), cropped.Row(y));
    }
    return cropped;
}

BgraBitmap ScaledTo(const BgraBitmap& bitmap, int percent)
{
    BgraBitmap scaled;
    // At least one pixel each way, so a 3-pixel side scaled to 25 % becomes 1 instead of 0.
    BoxResize(bitmap, std::max(1, bitmap.Width() * percent / 100), std::max(1, bitmap.Height() * percent / 100),
              scaled);
    return scaled;
}

std::vector<LookAlikeFile> OriginalAndCopies(const std::string& stem, std::uint32_t seed, int width, int height)
{
    const BgraBitmap original = PhotoLikeBitmap(width, height, seed);
    // Scaled and cropped copies are encoded at 85; the "_q60" copy recompresses the full-size
    // original at 60.
    return {
        {stem + ".jpg", JpegAtQuality(original, 92)},
        {stem + "_half.jpg", JpegAtQuality(ScaledTo(original, 50), 85)},
        {stem + "_quarter.jpg", JpegAtQuality(ScaledTo(original, 25), 85)},
        {stem + "_q60.jpg", JpegAtQuality(original, 60)},
        {stem + "_crop.jpg", JpegAtQuality(CroppedBy(original, 5), 85)},
    };
}

} // namespace fotorake
