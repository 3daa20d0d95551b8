#pragma once

#include <cstdint>

#include "picture/bgra_bitmap.h"
#include "picture/gif_animation.h"

namespace fotorake
{

// Plays the frames of a GifAnimation onto a surface of the logical screen's size. Each frame is drawn over
// what its predecessors left, as its predecessor's disposal asked; after the last frame the whole surface
// is cleared to the background and the animation starts again. The animation must hold a frame and outlive
// the composer.
class GifComposer
{
public:
    struct Colour
    {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        std::uint8_t alpha = 255; // 0 leaves the background to whoever draws the surface
    };

    // Fills the surface with the background and draws the first frame. Throws std::bad_alloc.
    GifComposer(const GifAnimation& animation, Colour background);

    // Applies the shown frame's disposal and draws the next one.
    void Advance();

    [[nodiscard]] int FrameIndex() const { return frameIndex_; }
    [[nodiscard]] int FrameDurationMs() const;
    [[nodiscard]] const BgraBitmap& Surface() const { return surface_; }

private:
    void DrawFrame();
    void FillRectangle(int left, int top, int width, int height);

    const GifAnimation& animation_;
    Colour background_;
    int frameIndex_ = 0;
    BgraBitmap surface_;
    BgraBitmap underFrame_; // what a frame with disposal 3 covered, put back after it
};

} // namespace fotorake
