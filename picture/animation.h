#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "picture/decoded_picture.h"

namespace fotorake
{

// The frames of an animated picture (GIF, WebP, PNG or AVIF), composed one after another onto a canvas
// of the picture's size, each with its own duration. Only the canvas and what composing needs are held,
// never every frame, and the canvas is under the same pixel limit as a still picture. One source is used
// by one thread at a time.
class FrameSource
{
public:
    virtual ~FrameSource() = default;

    [[nodiscard]] virtual int CanvasWidth() const = 0;
    [[nodiscard]] virtual int CanvasHeight() const = 0;
    // The frames the file holds, as far as it tells before they are decoded.
    [[nodiscard]] virtual int FrameCount() const = 0;
    // How often the animation plays; 0 is forever.
    [[nodiscard]] virtual int LoopCount() const = 0;

    // Composes the next frame onto the canvas; after the last one the animation starts again from the
    // first. The first call gives the first frame. A failure leaves the last good frame on the canvas.
    [[nodiscard]] virtual DecodeResult Advance() = 0;
    [[nodiscard]] virtual const BgraBitmap& Canvas() const = 0;
    [[nodiscard]] virtual int FrameIndex() const = 0;
    // How long the frame on the canvas stays, by the timeline rule (AnimationDurationMs).
    [[nodiscard]] virtual int FrameDurationMs() const = 0;
};

// Opens the animation of any kind the kit plays, from a copy of the data. A still picture of those kinds
// opens as an animation of one frame; another format is Unsupported.
[[nodiscard]] DecodeResult OpenAnimation(std::span<const std::uint8_t> data, std::uint64_t maxPixels,
                                         std::unique_ptr<FrameSource>& source);

// How long a frame stays on screen when its file asks for `milliseconds`: durations of 10 ms and less
// are what encoders write for "as fast as possible" and play as 100 ms, as browsers do, so a file
// cannot spin the display. GIF keeps its own rule (FrameDurationMs in gif_animation.h).
[[nodiscard]] constexpr int AnimationDurationMs(std::int64_t milliseconds)
{
    constexpr std::int64_t kLongest = 24 * 60 * 60 * 1000;
    return milliseconds > 10 ? static_cast<int>(milliseconds < kLongest ? milliseconds : kLongest) : 100;
}

} // namespace fotorake
