#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "picture/animation.h"

using namespace fotorake;

// Outside bytes through the frame source of whichever format their signature names (GIF, WebP, PNG,
// AVIF), every frame composed once and the loop closed, so that frame rectangles, disposals, blending
// and the canvas limit meet whatever the readers let through.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint64_t kMaxPixels = 4'000'000; // keeps each run fast; the limit logic is the same
    constexpr int kMostFramesPlayed = 64;
    std::unique_ptr<FrameSource> source;
    try
    {
        if (OpenAnimation({data, size}, kMaxPixels, source) != DecodeResult::Ok)
            return 0;
        if (static_cast<std::uint64_t>(source->CanvasWidth()) * static_cast<std::uint64_t>(source->CanvasHeight()) >
            kMaxPixels)
            __builtin_trap();
        const int frames = std::min(source->FrameCount(), kMostFramesPlayed) + 1;
        for (int step = 0; step < frames; ++step)
        {
            if (source->Advance() != DecodeResult::Ok)
                break;
            if (source->FrameDurationMs() <= 10 || source->Canvas().Width() != source->CanvasWidth() ||
                source->Canvas().Height() != source->CanvasHeight())
                __builtin_trap();
        }
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    return 0;
}
