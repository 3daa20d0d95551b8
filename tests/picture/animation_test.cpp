#include <gtest/gtest.h>

#include "picture/animation.h"
#include "picture/gif_animation.h"
#include "tests/picture/bitmap_compare.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
std::span<const std::uint8_t> Bytes(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

BgraBitmap Solid(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                 std::uint8_t alpha = 255)
{
    BgraBitmap bitmap;
    bitmap.Reset(width, height);
    bitmap.Fill(red, green, blue, alpha);
    return bitmap;
}

// Paints a rectangle of the canvas as a frame of that colour would leave it.
void Paint(BgraBitmap& canvas, int left, int top, const BgraBitmap& area)
{
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            std::copy_n(area.Pixel(x, y), 4, canvas.Pixel(left + x, top + y));
}

struct Expected
{
    BgraBitmap canvas;
    int durationMs;
};

// Plays the animation twice round and compares every frame with what it should show.
void ExpectPlays(const std::string& name, const std::string& bytes, int loops, const std::vector<Expected>& frames,
                 double tolerance = 0)
{
    std::unique_ptr<FrameSource> source;
    ASSERT_EQ(OpenAnimation(Bytes(bytes), kMaxPicturePixels, source), DecodeResult::Ok) << name;
    EXPECT_EQ(source->CanvasWidth(), frames.front().canvas.Width()) << name;
    EXPECT_EQ(source->CanvasHeight(), frames.front().canvas.Height()) << name;
    EXPECT_EQ(source->FrameCount(), static_cast<int>(frames.size())) << name;
    EXPECT_EQ(source->LoopCount(), loops) << name;
    for (int round = 0; round < 2; ++round)
    {
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            ASSERT_EQ(source->Advance(), DecodeResult::Ok) << name << " frame " << i;
            EXPECT_EQ(source->FrameIndex(), static_cast<int>(i)) << name;
            EXPECT_EQ(source->FrameDurationMs(), frames[i].durationMs) << name << " frame " << i;
            const double difference = MeanDifference(source->Canvas(), frames[i].canvas);
            EXPECT_GE(difference, 0) << name << " frame " << i;
            EXPECT_LE(difference, tolerance) << name << " frame " << i;
        }
    }
}

TEST(Animation, WebpFramesPlayWithTheirOwnDurationsAndLoops)
{
    const BgraBitmap a = GradientBitmap(30, 20);
    const BgraBitmap b = Solid(30, 20, 200, 10, 10);
    const BgraBitmap c = Solid(30, 20, 10, 10, 200, 128);
    // 5 ms is an encoder's "as fast as possible" and plays as 100 ms.
    ExpectPlays("webp", MakeAnimatedWebp({{a, 80}, {b, 1200}, {c, 5}}, 3), 3, {{a, 80}, {b, 1200}, {c, 100}});
}

TEST(Animation, AvifSequenceFramesPlayWithTheirDurations)
{
    const BgraBitmap a = Solid(16, 16, 250, 20, 20);
    const BgraBitmap b = Solid(16, 16, 20, 250, 20);
    const BgraBitmap c = Solid(16, 16, 20, 20, 250);
    ExpectPlays("avif", MakeAvifSequence({{a, 40}, {b, 250}, {c, 10}}), 0, {{a, 40}, {b, 250}, {c, 100}}, 3);
}

TEST(Animation, PngFramesAreComposedByTheirDisposeAndBlendRules)
{
    const BgraBitmap red = Solid(8, 8, 255, 0, 0);
    const BgraBitmap blue = Solid(4, 4, 0, 0, 255, 128);
    const BgraBitmap green = Solid(2, 2, 0, 255, 0);
    const BgraBitmap clear = Solid(8, 8, 0, 0, 0, 0);

    // Red everywhere then cleared; blue over the cleared canvas then put back; green in a corner.
    std::vector<AnimationTestFrame> disposing = {
        {red, 100, 0, 0, 1, false},
        {blue, 200, 2, 2, 2, true},
        {green, 300, 0, 0, 0, false},
    };
    BgraBitmap withBlue = clear;
    Paint(withBlue, 2, 2, blue);
    BgraBitmap withGreen = clear;
    Paint(withGreen, 0, 0, green);
    ExpectPlays("dispose", MakeApng(8, 8, disposing, 2), 2, {{red, 100}, {withBlue, 200}, {withGreen, 300}});

    // Half-transparent blue over red mixes them; replacing puts the blue in as it is.
    BgraBitmap mixed = red;
    Paint(mixed, 2, 2, Solid(4, 4, 127, 0, 128));
    BgraBitmap replaced = red;
    Paint(replaced, 2, 2, blue);
    ExpectPlays("blend over", MakeApng(8, 8, {{red, 100}, {blue, 100, 2, 2, 0, true}}, 0), 0,
                {{red, 100}, {mixed, 100}});
    ExpectPlays("blend source", MakeApng(8, 8, {{red, 100}, {blue, 100, 2, 2, 0, false}}, 0), 0,
                {{red, 100}, {replaced, 100}});

    // A default image of its own is what other viewers show; the animation does not include it.
    const BgraBitmap grey = Solid(8, 8, 128, 128, 128);
    ExpectPlays("separate default image", MakeApng(8, 8, {{red, 100}, {clear, 100}}, 0, &grey), 0,
                {{red, 100}, {clear, 100}});
}

TEST(Animation, GifAndStillPicturesOpenAsFrameSources)
{
    // The GIF keeps its own duration rule: 3 hundredths play as 100 ms.
    const std::string gif = MakeAnimatedGif(4, 4, {{0, 0, 4, 4, 1, 20}, {0, 0, 2, 2, 2, 3}});
    std::unique_ptr<FrameSource> source;
    ASSERT_EQ(OpenAnimation(Bytes(gif), kMaxPicturePixels, source), DecodeResult::Ok);
    EXPECT_EQ(source->FrameCount(), 2);
    EXPECT_EQ(source->LoopCount(), 0);
    ASSERT_EQ(source->Advance(), DecodeResult::Ok);
    EXPECT_EQ(source->FrameDurationMs(), 200);
    ASSERT_EQ(source->Advance(), DecodeResult::Ok);
    EXPECT_EQ(source->FrameDurationMs(), FrameDurationMs(3));

    const TestPicture stills[] = {MakePng(5, 4, 6, 8), MakeWebp(5, 4, {.lossless = true, .alpha = true})};
    for (const auto& still : stills)
    {
        ASSERT_EQ(OpenAnimation(Bytes(still.bytes), kMaxPicturePixels, source), DecodeResult::Ok);
        EXPECT_EQ(source->FrameCount(), 1);
        ASSERT_EQ(source->Advance(), DecodeResult::Ok);
        EXPECT_EQ(source->Canvas(), still.expected);
        EXPECT_EQ(source->FrameDurationMs(), 100); // a still asks for no time and gets the rule's
    }
    EXPECT_EQ(OpenAnimation(Bytes(MakeJpeg(5, 4).bytes), kMaxPicturePixels, source), DecodeResult::Unsupported);
    EXPECT_EQ(source, nullptr);
}

TEST(Animation, CanvasesAboveTheLimitAndBrokenFramesAreRefused)
{
    const BgraBitmap frame = GradientBitmap(40, 30);
    const std::string animations[] = {
        MakeAnimatedWebp({{frame, 100}, {frame, 100}}, 0),
        MakeAvifSequence({{frame, 100}, {frame, 100}}),
        MakeApng(40, 30, {{frame, 100}, {frame, 100}}, 0),
        MakeAnimatedGif(40, 30, {{0, 0, 40, 30, 1, 10}, {0, 0, 40, 30, 2, 10}}),
    };
    for (const auto& animation : animations)
    {
        std::unique_ptr<FrameSource> source;
        EXPECT_EQ(OpenAnimation(Bytes(animation), 40 * 30 - 1, source), DecodeResult::TooLarge);
        EXPECT_EQ(source, nullptr);
        // GIF frames are all held at once, so its limit counts both frames.
        EXPECT_EQ(OpenAnimation(Bytes(animation), 2 * 40 * 30, source), DecodeResult::Ok);
    }

    // A frame reaching past the canvas makes the file unplayable; a cut file plays its whole frames.
    const BgraBitmap small = Solid(4, 4, 1, 2, 3);
    std::unique_ptr<FrameSource> source;
    EXPECT_EQ(OpenAnimation(Bytes(MakeApng(8, 8, {{Solid(8, 8, 0, 0, 0)}, {small, 100, 6, 0}}, 0)), kMaxPicturePixels,
                            source),
              DecodeResult::Corrupt);
    const std::string whole = MakeApng(8, 8, {{Solid(8, 8, 9, 9, 9)}, {small, 100, 1, 1}, {small, 100, 2, 2}}, 0);
    const std::size_t lastFrame = whole.rfind("fcTL") - 4;
    ASSERT_EQ(OpenAnimation(Bytes(whole.substr(0, lastFrame + 30)), kMaxPicturePixels, source), DecodeResult::Ok);
    EXPECT_EQ(source->FrameCount(), 2);
}
} // namespace
