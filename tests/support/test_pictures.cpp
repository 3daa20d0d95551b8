/*
 * Holds the shared sources of test pixels: the gradient that the format writers encode, and a
 * fixed palette and index pattern that paletted writers and their expected bitmaps both use.
 */
#include "tests/support/test_pictures.h"

namespace fotorake
{

BgraBitmap GradientBitmap(int width, int height, bool withAlpha)
{
    BgraBitmap bitmap;
    bitmap.Reset(width, height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Red rises across and green down the picture, or 128 for a single column or row; with
            // width 5, x = 2 gives 127.
            const auto red = static_cast<std::uint8_t>(width > 1 ? x * 255 / (width - 1) : 128);
            const auto green = static_cast<std::uint8_t>(height > 1 ? y * 255 / (height - 1) : 128);
            // Blue falls from 160 by an eighth of red plus green, down to 160 - 510 / 8 = 97.
            const auto blue = static_cast<std::uint8_t>(160 - (red + green) / 8);
            const auto alpha = static_cast<std::uint8_t>(withAlpha ? 255 - (x + y) % 256 : 255);
            PutBgra(bitmap.Pixel(x, y), red, green, blue, alpha);
        }
    }
    return bitmap;
}

std::uint32_t TestPaletteColour(int index)
{
    const auto i = static_cast<std::uint32_t>(index);
    // Each channel is its own linear function of the index modulo 256.
    return ((i * 37 + 11) % 256) << 16 | ((i * 91 + 7) % 256) << 8 | ((i * 53 + 3) % 256);
}

int TestPaletteIndex(int x, int y, int colours)
{
    // The index steps by 1 every 3 columns and by 5 every 2 rows, wrapped into `colours`; (7, 3)
    // with 16 colours gives 2 + 5 = 7.
    return (x / 3 + (y / 2) * 5) % colours;
}

} // namespace fotorake
