#include <cstddef>
#include <cstdint>
#include <new>

#include "picture/gif_animation.h"
#include "picture/gif_composer.h"

using namespace fotorake;

// Outside bytes through the animation reader, then every frame composed once and the loop closed, so that
// frame rectangles, disposals and the restore copies meet whatever the reader lets through.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint64_t kMaxPixels = 4'000'000; // keeps each run fast; the limit logic is the same
    GifAnimation animation;
    try
    {
        if (animation.Load({data, size}, kMaxPixels) != DecodeResult::Ok)
            return 0;
        if (animation.Frames().empty() ||
            static_cast<std::uint64_t>(animation.ScreenWidth()) * static_cast<std::uint64_t>(animation.ScreenHeight()) >
                kMaxPixels)
            __builtin_trap();
        GifComposer composer(animation, {1, 2, 3});
        for (std::size_t step = 0; step < animation.Frames().size(); ++step)
        {
            if (composer.FrameDurationMs() < 50)
                __builtin_trap();
            composer.Advance();
        }
        if (composer.FrameIndex() != 0 || composer.Surface().Width() != animation.ScreenWidth() ||
            composer.Surface().Height() != animation.ScreenHeight())
            __builtin_trap();
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    return 0;
}
