#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "picture/decoded_picture.h"

namespace fotorake
{

// One frame of an animated GIF: where it sits on the logical screen, how long it stays and what becomes
// of its area afterwards. Its pixels are the frame's own rectangle; transparent ones have alpha 0.
struct GifFrame
{
    int left = 0;
    int top = 0;
    int delay = -1;   // hundredths of a second; -1 when the frame has no graphic control extension
    int disposal = 0; // 2: back to the background, 3: back to what was under the frame
    int transparentIndex = -1;
    BgraBitmap pixels; // the frame's width and height
};

// The frames of a GIF file, each decoded apart so that a faulty frame is skipped and the rest still play.
// The logical screen and all frames together are held under the pixel limit: the header's screen size is
// outside data, and 65535 x 65535 would ask for 16 GB.
class GifAnimation
{
public:
    [[nodiscard]] DecodeResult Load(std::span<const std::uint8_t> data, std::uint64_t maxPixels = kMaxPicturePixels);

    [[nodiscard]] int ScreenWidth() const { return screenWidth_; }
    [[nodiscard]] int ScreenHeight() const { return screenHeight_; }
    [[nodiscard]] const std::vector<GifFrame>& Frames() const { return frames_; }

private:
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    std::vector<GifFrame> frames_;
};

// How long a frame stays on screen: its delay when above 4 hundredths, else 100 ms. Very short delays are
// what many files hold without meaning them, and playing them as written would spin the display.
[[nodiscard]] constexpr int FrameDurationMs(int delay)
{
    return delay > 4 ? delay * 10 : 100;
}

} // namespace fotorake
