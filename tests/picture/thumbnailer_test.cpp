/*
 * Tests the thumbnail path from choosing a size to the stored stream. ThumbnailSize picks the
 * target size, BoxResize averages pixels into it, EncodeJpeg writes the stream, and Thumbnailer
 * decodes and shrinks each file. Several tests decode the encoded streams back with PictureDecoder
 * to check what would be stored. Others check that reduced decoding (PNG rows shrunk as they are
 * read, JPEG decoded at a fraction of its size) matches shrinking the full picture, that
 * undecodable files give no thumbnail and a reason in LastResult, and that the placeholder badges
 * load from resources.
 */
#include <gtest/gtest.h>

#include "picture/box_filter.h"
#include "picture/jpeg_encoder.h"
#include "picture/picture_decoder.h"
#include "picture/thumb_resources.h"
#include "picture/thumbnail_size.h"
#include "picture/thumbnailer.h"
#include "tests/picture/bitmap_compare.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
// A uniform opaque bitmap, used as the expected result when averaging should give back one colour.
BgraBitmap Solid(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    BgraBitmap bitmap;
    bitmap.Reset(width, height);
    bitmap.Fill(red, green, blue, 255);
    return bitmap;
}

TEST(ThumbnailSize, ShrinksKeepingProportionsAndNeverEnlarges)
{
    struct Case
    {
        int width, height, maxWidth, maxHeight;
        PictureSize expected;
    };
    // The side with the smaller ratio of limit to size is bound: 640 x 480 in 90 x 80 is bound by
    // width (90/640 < 80/480), so the height is 480 x 90 / 640 = 67.5, cut to 67. A side never
    // drops below 1, as 1 x 2000 giving 1 x 80 shows, and 91 x 80 gives 90 x 79.
    const Case cases[] = {
        {640, 480, 90, 80, {90, 67}}, {50, 400, 90, 80, {10, 80}},  {60, 40, 90, 80, {60, 40}},
        {1, 2000, 90, 80, {1, 80}},   {2000, 1, 90, 80, {90, 1}},   {90, 80, 90, 80, {90, 80}},
        {91, 80, 90, 80, {90, 79}},   {900, 800, 90, 80, {90, 80}}, {4000, 3000, 90, 90, {90, 67}},
        {100, 100, 0, 0, {1, 1}}, // limits below 1 are taken as 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailSize(c.width, c.height, c.maxWidth, c.maxHeight), c.expected)
            << c.width << "x" << c.height << " in " << c.maxWidth << "x" << c.maxHeight;
    // The limiting side always gets the whole limit, where floating point would lose a pixel.
    for (int width = 91; width < 3000; ++width)
        ASSERT_EQ(ThumbnailSize(width, 10, 90, 80).width, 90) << width;
}

// Cell edges split the source evenly, each source pixel counts toward the cell that holds its
// centre, and the mean is rounded to nearest, as 148.75 becoming 149 shows.
TEST(BoxResize, AveragesThePixelsWhoseCentresFallInEachCell)
{
    BgraBitmap source;
    source.Reset(4, 2);
    const std::uint8_t greys[2][4] = {{0, 100, 200, 255}, {20, 40, 60, 80}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            PutBgra(source.Pixel(x, y), greys[y][x], greys[y][x], greys[y][x], 255);
    BgraBitmap target;
    BoxResize(source, 2, 1, target);
    ASSERT_EQ(target.Width(), 2);
    ASSERT_EQ(target.Height(), 1);
    // Index 2 is red in BGRA order; the greys set all three colour bytes equal.
    EXPECT_EQ(target.Pixel(0, 0)[2], 40);  // (0 + 100 + 20 + 40) / 4
    EXPECT_EQ(target.Pixel(1, 0)[2], 149); // (200 + 255 + 60 + 80) / 4 = 148.75

    // 5 -> 3: cells [0, 1.67), [1.67, 3.33), [3.33, 5) hold centres 0.5 and 1.5 | 2.5 | 3.5 and 4.5.
    source.Reset(5, 1);
    const std::uint8_t row[5] = {10, 20, 90, 40, 50};
    for (int x = 0; x < 5; ++x)
        PutBgra(source.Pixel(x, 0), row[x], 0, 0, 255);
    BoxResize(source, 3, 1, target);
    EXPECT_EQ(target.Pixel(0, 0)[2], 15);
    EXPECT_EQ(target.Pixel(1, 0)[2], 90);
    EXPECT_EQ(target.Pixel(2, 0)[2], 45);
}

TEST(BoxResize, KeepsFlatColoursAndTurnsFineDetailGrey)
{
    BgraBitmap target;
    // 333 x 77 into 90 x 20 gives uneven cells, yet a flat colour must come through unchanged.
    BoxResize(Solid(333, 77, 12, 200, 99), 90, 20, target);
    EXPECT_EQ(MeanDifference(target, Solid(90, 20, 12, 200, 99)), 0);

    BgraBitmap checks;
    checks.Reset(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            PutBgra(checks.Pixel(x, y), (x + y) % 2 ? 255 : 0, (x + y) % 2 ? 255 : 0, (x + y) % 2 ? 255 : 0);
    // Each 4 x 4 cell holds 8 black and 8 white pixels, so the mean of 127.5 rounds to 128, with 1
    // allowed either way.
    BoxResize(checks, 50, 50, target);
    EXPECT_LE(MeanDifference(target, Solid(50, 50, 128, 128, 128)), 1);
}

// Decodes a thumbnail stream the way the picture database reads one back.
BgraBitmap DecodeStream(const std::vector<std::uint8_t>& stream)
{
    PictureDecoder decoder;
    DecodedPicture decoded;
    EXPECT_EQ(decoder.DecodeMemory(stream, {}, decoded), DecodeResult::Ok);
    return decoded.bitmap;
}

TEST(EncodeJpeg, WritesABaselineThreeComponentStreamAtQuality75)
{
    const BgraBitmap bitmap = GradientBitmap(90, 67);
    std::vector<std::uint8_t> stream;
    ASSERT_TRUE(EncodeJpeg(bitmap, stream));
    ASSERT_LE(stream.size(), kThumbnailStreamCapacity);
    // Bytes 6 to 10 hold the JFIF identifier, after the SOI marker, the APP0 marker and APP0's two
    // length bytes.
    EXPECT_EQ(std::string(stream.begin() + 6, stream.begin() + 11), std::string("JFIF\0", 5));
    // Walk the markers: the frame is baseline (C0) with three components; the first quantisation table
    // starts with 8, the standard luminance 16 scaled for quality 75.
    bool sawFrame = false;
    bool sawTable = false;
    // The walk starts after the two-byte SOI and stops at the start of scan, where entropy-coded
    // data follows; at + 4 < size keeps the length bytes inside the stream.
    for (std::size_t at = 2; at + 4 < stream.size();)
    {
        ASSERT_EQ(stream[at], 0xFF);
        const std::uint8_t marker = stream[at + 1];
        // The big-endian length counts its own two bytes but not the marker, hence the step of 2 +
        // length.
        const std::size_t length = static_cast<std::size_t>(stream[at + 2] << 8 | stream[at + 3]);
        // C1 to CF are frame markers for coding other than baseline, except C4 (Huffman tables)
        // and CC (arithmetic conditioning), which share the range but are not frames.
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC)
            ADD_FAILURE() << "not baseline: marker " << int{marker};
        if (marker == 0xC0)
        {
            sawFrame = true;
            // In a frame header, the precision byte, two height bytes and two width bytes follow
            // the length, so at + 9 is the component count.
            EXPECT_EQ(stream[at + 9], 3);
        }
        if (marker == 0xDB && !sawTable)
        {
            sawTable = true;
            // at + 4 holds the table's precision and id, so at + 5 is its first entry.
            EXPECT_EQ(stream[at + 5], 8);
        }
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    EXPECT_TRUE(sawFrame && sawTable);
    // The stream must also decode back to within a mean difference of 3 of the source.
    EXPECT_LE(MeanDifference(DecodeStream(stream), bitmap), 3);
}

TEST(EncodeJpeg, AStreamBeyondTheBufferIsACleanFailure)
{
    // Random colours from a linear congruential sequence compress poorly, so at 300 x 300 the
    // stream outgrows the default thumbnail buffer.
    BgraBitmap noise;
    noise.Reset(300, 300);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < noise.Bytes().size(); i += 4)
    {
        seed = seed * 1664525 + 1013904223;
        PutBgra(noise.Pixel(static_cast<int>(i / 4 % 300), static_cast<int>(i / 4 / 300)),
                static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(seed >> 16),
                static_cast<std::uint8_t>(seed >> 8));
    }
    // Filled in advance so the test can see a failed encode empty the output.
    std::vector<std::uint8_t> stream{1, 2, 3};
    EXPECT_FALSE(EncodeJpeg(noise, stream));
    EXPECT_TRUE(stream.empty());
    // The same picture fits a larger buffer: only the capacity failed it.
    EXPECT_TRUE(EncodeJpeg(noise, stream, 1 << 20));
    // 1 << 20 bytes is enough for this picture, and its size shows it is beyond the default
    // capacity.
    EXPECT_GT(stream.size(), kThumbnailStreamCapacity);
    // An empty bitmap fails too.
    EXPECT_FALSE(EncodeJpeg(BgraBitmap(), stream));
}

struct MadeThumbnail
{
    int width, height;
    PictureSize thumbnail;
};

TEST(Thumbnailer, MakesThumbnailsWithinTheLimitsFromEveryFormat)
{
    TempDir dir;
    Thumbnailer maker;
    maker.maxWidth = 90;
    maker.maxHeight = 80;
    // The sizes cover a width-bound picture, a height-bound one, one within the limits and a
    // one-pixel-wide extreme.
    const MadeThumbnail sizes[] = {{640, 480, {90, 67}}, {50, 400, {10, 80}}, {60, 40, {60, 40}}, {1, 2000, {1, 80}}};
    for (const auto& size : sizes)
    {
        // Each of the ten formats must give the same thumbnail size; the APNG and SVG entries
        // leave the expected picture empty because only their bytes are used, and the SVG gives
        // only a width and a height.
        const std::vector<std::pair<std::string, TestPicture>> files = {
            {"a.png", MakePng(size.width, size.height, 2, 8)},
            {"a.jpg", MakeJpeg(size.width, size.height)},
            {"a.gif", MakeGif(size.width, size.height)},
            {"a.bmp", MakeBmp(size.width, size.height)},
            {"a.tif", MakeTiff(size.width, size.height)},
            {"a.pcx", MakePcx(size.width, size.height, 8, 3)},
            {"a.webp", MakeWebp(size.width, size.height)},
            {"a.avif", MakeAvif(size.width, size.height)},
            {"a.apng", {MakeApng(size.width, size.height, {{GradientBitmap(size.width, size.height)}}, 0), {}}},
            {"a.svg",
             {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(size.width) + "\" height=\"" +
                  std::to_string(size.height) + "\"/>",
              {}}},
        };
        for (const auto& [name, picture] : files)
        {
            const auto path = dir / name;
            WriteFileBytes(path, picture.bytes);
            // The display name is stored as given, apart from the file's own name and extension.
            const ThumbnailBitmap* thumb = maker.MakeThumbnail(path, "shown.jpg");
            const std::string label = name + " " + std::to_string(size.width) + "x" + std::to_string(size.height);
            ASSERT_NE(thumb, nullptr) << label;
            EXPECT_EQ(thumb->bitmap.Width(), size.thumbnail.width) << label;
            EXPECT_EQ(thumb->bitmap.Height(), size.thumbnail.height) << label;
            EXPECT_EQ(thumb->fullWidth, size.width) << label;
            EXPECT_EQ(thumb->fullHeight, size.height) << label;
            EXPECT_EQ(thumb->pictureFile, path.string()) << label;
            EXPECT_EQ(thumb->displayName, "shown.jpg") << label;
            std::vector<std::uint8_t> stream;
            // Encoding the thumbnail and decoding it back checks that the stored stream keeps the
            // width.
            ASSERT_TRUE(EncodeJpeg(thumb->bitmap, stream)) << label;
            EXPECT_EQ(DecodeStream(stream).Width(), size.thumbnail.width) << label;
        }
    }
}

TEST(Thumbnailer, SmallPicturesAreCopiedUnscaled)
{
    TempDir dir;
    const TestPicture png = MakePng(60, 40, 6, 8);
    WriteFileBytes(dir / "small.png", png.bytes);
    Thumbnailer maker;
    // The maker's limits are left as they are; 60 x 40 fits inside them, so the RGBA picture comes
    // back pixel for pixel, unscaled.
    const ThumbnailBitmap* thumb = maker.MakeThumbnail(dir / "small.png", "small.png");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->bitmap, png.expected);
}

TEST(Thumbnailer, PngRowsShrunkWhileDecodingGiveTheSameThumbnail)
{
    // Rows shrunk as they come skip libpng's conversion to BGRA: every stored kind must still give the
    // thumbnail of its full picture, byte for byte. {colour type, bit depth, interlaced}
    struct Kind
    {
        int colourType;
        int bitDepth;
        bool interlaced;
    };
    const Kind kinds[] = {{6, 8, false}, {6, 8, true},  {2, 8, false}, {2, 16, false}, {0, 8, false},
                          {0, 2, false}, {4, 8, false}, {3, 4, false}, {6, 16, false}};
    TempDir dir;
    Thumbnailer maker;
    maker.maxWidth = 90;
    maker.maxHeight = 80;
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(testing::Message() << "colour type " << kind.colourType << ", " << kind.bitDepth << " bits"
                                        << (kind.interlaced ? ", interlaced" : ""));
        // 640 x 480 shrinks to 90 x 67 under these limits, the size BoxResize is given below.
        const TestPicture png = MakePng(640, 480, kind.colourType, kind.bitDepth, kind.interlaced);
        WriteFileBytes(dir / "a.png", png.bytes);
        const ThumbnailBitmap* thumb = maker.MakeThumbnail(dir / "a.png", "a.png");
        ASSERT_NE(thumb, nullptr);
        BgraBitmap expected;
        // The reference is a full decode shrunk by BoxResize, and the thumbnail must equal it byte
        // for byte.
        BoxResize(png.expected, 90, 67, expected);
        EXPECT_EQ(thumb->bitmap, expected);

        // The decoder on its own hands back the same thumbnail, interlaced or not.
        PictureDecoder decoder;
        DecodedPicture decoded;
        // {90, 80} asks DecodeMemory for a picture within those limits, while fullWidth still
        // reports the stored 640.
        ASSERT_EQ(decoder.DecodeMemory({reinterpret_cast<const std::uint8_t*>(png.bytes.data()), png.bytes.size()},
                                       {90, 80}, decoded),
                  DecodeResult::Ok);
        EXPECT_EQ(decoded.bitmap, expected);
        EXPECT_EQ(decoded.fullWidth, 640);
    }
}

TEST(Thumbnailer, ReducedJpegDecodingLooksLikeTheFullDecoding)
{
    // Baseline and progressive (whose reduced decoding stops after the scans of DC values), colour and
    // grey, at sizes that reduce by 1/8 and by less.
    const std::pair<TestPicture, PictureSize> cases[] = {
        {MakeJpeg(1600, 1200), {90, 67}},
        {MakeJpeg(1600, 1200, {.progressive = true}), {90, 67}},
        {MakeJpeg(1600, 1200, {.colour = JpegColour::Grey, .progressive = true}), {90, 67}},
        {MakeJpeg(800, 200, {.progressive = true}), {90, 22}},
        {MakeJpeg(300, 240, {.colour = JpegColour::Cmyk, .progressive = true}), {90, 72}},
    };
    // 1600 / 8 = 200 columns still cover the 90 wanted, while 300 / 8 = 37.5 would not; 800 x 200
    // gives 90 x 22 (200 x 90 / 800 = 22.5).
    for (const auto& [jpeg, size] : cases)
    {
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(jpeg.bytes.data()),
                                                  jpeg.bytes.size());
        // The result holds a full and a reduced decode of the same bytes, each with its own
        // result, and their mean difference, which may be at most 1.5.
        const ReducedDecoding decoding = DecodeWholeAndReduced(bytes, size);
        ASSERT_EQ(decoding.fullResult, DecodeResult::Ok);
        ASSERT_EQ(decoding.reducedResult, DecodeResult::Ok);
        const DecodedPicture& full = decoding.full;
        const DecodedPicture& reduced = decoding.reduced;
        EXPECT_EQ(reduced.bitmap.Width(), size.width);
        EXPECT_EQ(reduced.bitmap.Height(), size.height);
        EXPECT_EQ(reduced.fullWidth, full.fullWidth);
        EXPECT_EQ(reduced.fullHeight, full.fullHeight);
        EXPECT_LE(decoding.difference, 1.5) << full.fullWidth << "x" << full.fullHeight;
    }
}

TEST(Thumbnailer, NoThumbnailForWhatTheKitCannotDecode)
{
    TempDir dir;
    // A header of no picture format should give Unsupported, the first 100 bytes of a PNG Corrupt,
    // and a PNG claiming 20000 x 20000 TooLarge.
    WriteFileBytes(dir / "clip.mpg", std::string("\0\0\x01\xBA\x44\0\x04\0\x04\x01", 10));
    WriteFileBytes(dir / "cut.png", MakePng(50, 50, 2, 8).bytes.substr(0, 100));
    WriteFileBytes(dir / "huge.png", MakePngClaiming(20000, 20000));
    Thumbnailer maker;
    EXPECT_EQ(maker.MakeThumbnail(dir / "clip.mpg", "clip.mpg"), nullptr);
    EXPECT_EQ(maker.LastResult(), DecodeResult::Unsupported);
    EXPECT_EQ(maker.MakeThumbnail(dir / "cut.png", "cut.png"), nullptr);
    EXPECT_EQ(maker.LastResult(), DecodeResult::Corrupt);
    EXPECT_EQ(maker.MakeThumbnail(dir / "huge.png", "huge.png"), nullptr);
    EXPECT_EQ(maker.LastResult(), DecodeResult::TooLarge);
    // A missing file gives no thumbnail; its LastResult is not checked here.
    EXPECT_EQ(maker.MakeThumbnail(dir / "absent.png", "absent.png"), nullptr);
}

TEST(Thumbnailer, EveryPlaceholderBadgeIsASmallFourBitBitmap)
{
    Thumbnailer maker;
    // Each of these badges is 630 bytes: a 14-byte file header, a 40-byte info header, 16
    // four-byte palette entries and 32 rows of 16 bytes for 32 four-bit pixels; byte 28 is the bit
    // count inside the info header.
    for (const int id : {338, 345, 346, 347, 348, 349, 350, 351, 352, 353, 354, 355, 356, 357, 358, kApngBadgeResource})
    {
        const auto bytes = ThumbResource(id);
        ASSERT_EQ(bytes.size(), 630u) << id;
        EXPECT_EQ(bytes[28], 4) << id; // bits per pixel
        const ThumbnailBitmap* thumb = maker.MakeThumbnailFromResource(id);
        ASSERT_NE(thumb, nullptr) << id;
        EXPECT_EQ(thumb->bitmap.Width(), 32);
        EXPECT_EQ(thumb->bitmap.Height(), 32);
        // Badges carry no picture file and no display name.
        EXPECT_TRUE(thumb->pictureFile.empty());
        EXPECT_TRUE(thumb->displayName.empty());
    }
    // Resource 339 has no badge, so no thumbnail is made.
    EXPECT_EQ(maker.MakeThumbnailFromResource(339), nullptr);
    EXPECT_EQ(ThumbResourceForType(5), 349); // "JPG"
    EXPECT_EQ(ThumbResourceForType(6), 348); // "MOV"
    // Types without a badge map to 0, as 0 and 14 do.
    EXPECT_EQ(ThumbResourceForType(0), 0);
    EXPECT_EQ(ThumbResourceForType(11), 356); // "WEBP"
    EXPECT_EQ(ThumbResourceForType(13), 358); // "SVG"
    EXPECT_EQ(ThumbResourceForType(14), 0);
}
} // namespace
