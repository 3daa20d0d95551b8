/*
 * Sizes a BgraBitmap's pixel buffer and paints every pixel one colour.
 */
#include "picture/bgra_bitmap.h"

namespace fotorake
{

void BgraBitmap::Reset(int width, int height)
{
    // Either side at zero or below makes both zero, so Reset(5, -1) empties the buffer.
    width_ = width > 0 && height > 0 ? width : 0;
    height_ = width > 0 && height > 0 ? height : 0;
    pixels_.resize(Stride() * static_cast<std::size_t>(height_));
}

void BgraBitmap::Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
{
    for (std::size_t i = 0; i < pixels_.size(); i += 4)
        PutBgra(pixels_.data() + i, red, green, blue, alpha);
}

} // namespace fotorake
