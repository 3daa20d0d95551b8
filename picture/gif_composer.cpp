/*
 * Keeps a surface the size of the logical screen and paints one frame at a time over it, copying
 * only pixels whose alpha is not 0. The constructor clears the surface and draws frame 0. Each
 * Advance first undoes the shown frame as its disposal asks, then steps the index and draws.
 * DrawFrame saves the rectangle a disposal-3 frame covers into underFrame_, and the next Advance
 * copies it back and empties it, so the two calls must alternate.
 */
#include "picture/gif_composer.h"

#include <algorithm>
#include <cstring>

namespace fotorake
{

namespace
{
constexpr int kDisposeToBackground = 2;
constexpr int kDisposeToPrevious = 3;

struct Clip
{
    int left, top, right, bottom; // right and bottom exclusive; empty when right <= left or bottom <= top
};

// Only the right and bottom edges are clipped; left and top stay the frame's own. A frame at left
// 90, 20 wide, on a 100-wide screen gives right 100, so 10 columns are drawn.
Clip ClipToSurface(const GifFrame& frame, const BgraBitmap& surface)
{
    return {frame.left, frame.top, std::min(frame.left + frame.pixels.Width(), surface.Width()),
            std::min(frame.top + frame.pixels.Height(), surface.Height())};
}
} // namespace

GifComposer::GifComposer(const GifAnimation& animation, Colour background)
    : animation_(animation), background_(background)
{
    surface_.Reset(animation.ScreenWidth(), animation.ScreenHeight());
    surface_.Fill(background.red, background.green, background.blue, background.alpha);
    DrawFrame();
}

int GifComposer::FrameDurationMs() const
{
    return fotorake::FrameDurationMs(animation_.Frames()[static_cast<std::size_t>(frameIndex_)].delay);
}

void GifComposer::Advance()
{
    const GifFrame& shown = animation_.Frames()[static_cast<std::size_t>(frameIndex_)];
    const Clip clip = ClipToSurface(shown, surface_);
    if (shown.disposal == kDisposeToBackground)
        FillRectangle(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    else if (shown.disposal == kDisposeToPrevious && !underFrame_.Empty())
    {
        for (int y = clip.top; y < clip.bottom; ++y)
            std::memcpy(surface_.Pixel(clip.left, y), underFrame_.Row(y - clip.top), underFrame_.Stride());
    }
    // Emptied after every disposal, so a later disposal-3 frame whose clip is empty restores
    // nothing stale.
    underFrame_.Reset(0, 0);

    ++frameIndex_;
    if (frameIndex_ >= static_cast<int>(animation_.Frames().size()))
    {
        frameIndex_ = 0;
        // Wrapping back to frame 0 starts from a cleared surface, not from what the last frame
        // left.
        surface_.Fill(background_.red, background_.green, background_.blue, background_.alpha);
    }
    DrawFrame();
}

void GifComposer::DrawFrame()
{
    const GifFrame& frame = animation_.Frames()[static_cast<std::size_t>(frameIndex_)];
    const Clip clip = ClipToSurface(frame, surface_);
    if (clip.right <= clip.left || clip.bottom <= clip.top)
        return;
    if (frame.disposal == kDisposeToPrevious)
    {
        underFrame_.Reset(clip.right - clip.left, clip.bottom - clip.top);
        for (int y = clip.top; y < clip.bottom; ++y)
            std::memcpy(underFrame_.Row(y - clip.top), surface_.Pixel(clip.left, y), underFrame_.Stride());
    }
    for (int y = clip.top; y < clip.bottom; ++y)
    {
        // The clip's left is the frame's left, so each source row is read from its first pixel.
        const std::uint8_t* source = frame.pixels.Row(y - frame.top);
        std::uint8_t* target = surface_.Pixel(clip.left, y);
        for (int x = clip.left; x < clip.right; ++x, source += 4, target += 4)
        {
            if (source[3] != 0) // transparent pixels let what is below show
                std::memcpy(target, source, 4);
        }
    }
}

void GifComposer::FillRectangle(int left, int top, int width, int height)
{
    for (int y = top; y < top + height; ++y)
    {
        for (int x = left; x < left + width; ++x)
            PutBgra(surface_.Pixel(x, y), background_.red, background_.green, background_.blue, background_.alpha);
    }
}

} // namespace fotorake
