/*
 * Tests GIF playback in two layers. GifAnimation.Load parses frames under a pixel limit.
 * GifComposer paints the current frame onto a surface over a fixed background colour and steps
 * through the frames, wrapping after the last. Synthetic GIFs from MakeAnimatedGif are compared
 * against bitmaps made by Expected, which paints palette-coloured rectangles over the background
 * in order. The cases cover how delays become durations, both disposal methods, transparency,
 * clipping to the screen, skipping of faulty frames and refusal of oversized or damaged input.
 */
#include <gtest/gtest.h>

#include "picture/gif_animation.h"
#include "picture/gif_composer.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
// Every composer gets this background colour, and Expected paints it first, so the two surfaces
// start alike.
constexpr GifComposer::Colour kBackground{10, 20, 30};

std::span<const std::uint8_t> Bytes(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// The surface we expect: the background with rectangles of palette colours painted over it, in order.
struct Patch
{
    int left, top, width, height, colourIndex;
};
// Patches are painted in order, so later ones cover earlier ones just as later frames do. The
// palette colour's bits 23 to 16, 15 to 8 and 7 to 0 become red, green and blue.
BgraBitmap Expected(int width, int height, std::initializer_list<Patch> patches)
{
    BgraBitmap bitmap;
    bitmap.Reset(width, height);
    bitmap.Fill(kBackground.red, kBackground.green, kBackground.blue, 255);
    for (const Patch& patch : patches)
    {
        const std::uint32_t c = TestPaletteColour(patch.colourIndex);
        for (int y = patch.top; y < patch.top + patch.height; ++y)
            for (int x = patch.left; x < patch.left + patch.width; ++x)
                PutBgra(bitmap.Pixel(x, y), static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c));
    }
    return bitmap;
}
} // namespace

TEST(GifAnimation, FrameDurationFollowsTheDelayRule)
{
    struct Case
    {
        int delay;
        int durationMs;
    };
    // Delays 0, 3, 4 and -1 must all give 100 ms. Larger delays count in tens of milliseconds, so
    // 5 gives 50 and 50 gives 500.
    const Case cases[] = {{0, 100}, {3, 100}, {4, 100}, {-1, 100}, {5, 50}, {50, 500}};
    std::vector<GifTestFrame> frames;
    for (const Case& c : cases)
        frames.push_back({.width = 4, .height = 4, .delay = c.delay});
    GifAnimation animation;
    ASSERT_EQ(animation.Load(Bytes(MakeAnimatedGif(4, 4, frames))), DecodeResult::Ok);
    ASSERT_EQ(animation.Frames().size(), std::size(cases));
    GifComposer composer(animation, kBackground);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delay);
        // Frames keep their raw delay, and only the composer turns it into a duration.
        EXPECT_EQ(animation.Frames()[static_cast<std::size_t>(composer.FrameIndex())].delay, c.delay);
        EXPECT_EQ(composer.FrameDurationMs(), c.durationMs);
        composer.Advance();
    }
    // Six Advance calls over six frames bring the index back to 0.
    EXPECT_EQ(composer.FrameIndex(), 0);
}

TEST(GifComposer, DisposalToBackgroundClearsOnlyTheFramesRectangle)
{
    GifAnimation animation;
    ASSERT_EQ(animation.Load(Bytes(
                  MakeAnimatedGif(8, 6,
                                  {{.width = 8, .height = 6, .colourIndex = 1},
                                   {.left = 2, .top = 1, .width = 3, .height = 2, .colourIndex = 2, .disposal = 2},
                                   {.left = 5, .top = 3, .width = 2, .height = 2, .colourIndex = 3}}))),
              DecodeResult::Ok);
    GifComposer composer(animation, kBackground);
    // The first frame is on the surface as soon as the composer is built, before any Advance.
    EXPECT_EQ(composer.Surface(), Expected(8, 6, {{0, 0, 8, 6, 1}}));
    composer.Advance();
    EXPECT_EQ(composer.Surface(), Expected(8, 6, {{0, 0, 8, 6, 1}, {2, 1, 3, 2, 2}}));
    composer.Advance();
    // After the disposal-2 frame, only its 3 x 2 rectangle at (2,1) returns to the background.
    // Frame 0's colour stays around it, and the third frame is painted on top.
    BgraBitmap cleared = Expected(8, 6, {{0, 0, 8, 6, 1}, {5, 3, 2, 2, 3}});
    for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 5; ++x)
            PutBgra(cleared.Pixel(x, y), kBackground.red, kBackground.green, kBackground.blue);
    EXPECT_EQ(composer.Surface(), cleared);
}

TEST(GifComposer, DisposalToPreviousPutsBackWhatWasUnderTheFrame)
{
    GifAnimation animation;
    ASSERT_EQ(animation.Load(Bytes(
                  MakeAnimatedGif(8, 6,
                                  {{.left = 1, .top = 1, .width = 6, .height = 4, .colourIndex = 1},
                                   {.left = 0, .top = 0, .width = 4, .height = 3, .colourIndex = 2, .disposal = 3},
                                   {.left = 6, .top = 5, .width = 2, .height = 1, .colourIndex = 3}}))),
              DecodeResult::Ok);
    GifComposer composer(animation, kBackground);
    composer.Advance();
    // The disposal-3 frame at (0,0) partly covers frame 0's rectangle while it is shown.
    EXPECT_EQ(composer.Surface(), Expected(8, 6, {{1, 1, 6, 4, 1}, {0, 0, 4, 3, 2}}));
    composer.Advance();
    // Once past it, the area under it shows again exactly as before: colour 1 where frame 0 lay
    // and background elsewhere.
    EXPECT_EQ(composer.Surface(), Expected(8, 6, {{1, 1, 6, 4, 1}, {6, 5, 2, 1, 3}}));
    // After the last frame the whole surface starts again from the background.
    composer.Advance();
    EXPECT_EQ(composer.FrameIndex(), 0);
    // Wrapping to frame 0 repaints from a fresh background, so the third frame's patch is gone.
    EXPECT_EQ(composer.Surface(), Expected(8, 6, {{1, 1, 6, 4, 1}}));
}

TEST(GifComposer, TransparentPixelsShowWhatIsBelowAndFramesAreClippedToTheScreen)
{
    GifAnimation animation;
    // A 5 x 5 frame at (2,2) on a 4 x 4 screen keeps only its 2 x 2 part inside the screen.
    ASSERT_EQ(animation.Load(Bytes(MakeAnimatedGif(
                  4, 4,
                  {{.width = 4, .height = 4, .colourIndex = 1},
                   {.left = 2, .top = 2, .width = 5, .height = 5, .colourIndex = 2, .transparentIndex = 7}}))),
              DecodeResult::Ok);
    GifComposer composer(animation, kBackground);
    composer.Advance();
    BgraBitmap expected = Expected(4, 4, {{0, 0, 4, 4, 1}});
    // A 1 x 1 bitmap used only to obtain colour 2's four BGRA bytes.
    const BgraBitmap colour2 = Expected(1, 1, {{0, 0, 1, 1, 2}});
    // Colour 2 is expected only where (x - 2) + (y - 2) is even. At the other pixels frame 0's
    // colour must show through.
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            if ((x - 2 + y - 2) % 2 == 0)
                std::copy_n(colour2.Pixel(0, 0), 4, expected.Pixel(x, y));
    EXPECT_EQ(composer.Surface(), expected);
    // The frame keeps its transparent index as read.
    EXPECT_EQ(animation.Frames()[1].transparentIndex, 7);
}

TEST(GifAnimation, SkipsAFaultyFrameAndKeepsTheOthers)
{
    GifAnimation animation;
    ASSERT_EQ(animation.Load(Bytes(MakeAnimatedGif(3, 3,
                                                   {{.width = 3, .height = 3, .colourIndex = 1, .delay = 7},
                                                    {.width = 3, .height = 3, .colourIndex = 2, .faulty = true},
                                                    {.width = 3, .height = 3, .colourIndex = 3, .delay = 9}}))),
              DecodeResult::Ok);
    // The faulty middle frame is dropped; the frames with delays 7 and 9 survive.
    ASSERT_EQ(animation.Frames().size(), 2u);
    EXPECT_EQ(animation.Frames()[0].delay, 7);
    EXPECT_EQ(animation.Frames()[1].delay, 9);
    GifComposer composer(animation, kBackground);
    composer.Advance();
    // One Advance reaches the third frame's colour 3, since the faulty frame is no longer there.
    EXPECT_EQ(composer.Surface(), Expected(3, 3, {{0, 0, 3, 3, 3}}));
}

TEST(GifAnimation, RefusesWhatItCannotPlay)
{
    const std::string twoFrames =
        MakeAnimatedGif(10, 10, {{.width = 10, .height = 10}, {.width = 10, .height = 10, .colourIndex = 2}});
    std::string hugeScreen = MakeAnimatedGif(4, 4, {{.width = 4, .height = 4}});
    // A GIF's logical screen width and height are the little-endian words at bytes 6 to 9, so this
    // gives about 4.29 billion pixels.
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = '\xFF'; // 65535 x 65535
    struct Case
    {
        const char* name;
        std::string bytes;
        std::uint64_t maxPixels;
        DecodeResult result;
        std::size_t frames;
    };
    // Two 10 x 10 frames together make 200 pixels, so a limit of 199 refuses them and 200 accepts.
    // Cutting inside the second frame keeps the first. Thirteen bytes hold only the signature and
    // screen descriptor, which is Corrupt.
    const Case cases[] = {
        {"not a GIF", "PNG and more", kMaxPicturePixels, DecodeResult::Unsupported, 0},
        {"screen above the limit", hugeScreen, kMaxPicturePixels, DecodeResult::TooLarge, 0},
        {"frames together above the limit", twoFrames, 199, DecodeResult::TooLarge, 0},
        {"frames together at the limit", twoFrames, 200, DecodeResult::Ok, 2},
        {"only a faulty frame", MakeAnimatedGif(2, 2, {{.width = 2, .height = 2, .faulty = true}}), kMaxPicturePixels,
         DecodeResult::Corrupt, 0},
        {"cut inside the second frame", twoFrames.substr(0, twoFrames.size() - 6), kMaxPicturePixels, DecodeResult::Ok,
         1},
        {"header only", twoFrames.substr(0, 13), kMaxPicturePixels, DecodeResult::Corrupt, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GifAnimation animation;
        EXPECT_EQ(animation.Load(Bytes(c.bytes), c.maxPixels), c.result);
        // A failed load must leave no frames.
        EXPECT_EQ(animation.Frames().size(), c.frames);
    }
}
