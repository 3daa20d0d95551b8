/*
 * Checks that PictureDecoder turns WebP, AVIF and SVG into the pixels they were made from: a full
 * decode within a mean per-channel tolerance, the first frame for animations, and gzip-compressed
 * SVG like plain SVG. It also checks that reduced decodes land on the thumbnail size and stay
 * close to the full decode, and that SVG is rendered directly at that size. Finally, it checks
 * that SVG documents which point outside themselves, expand entities without bound, nest very deep
 * or ask for huge canvases draw nothing or are refused. The text-level refusals go through
 * CheckSvgDocument alone first, then every case also goes through DecodeMemory.
 */
#include <gtest/gtest.h>

#include "picture/box_filter.h"
#include "picture/image_info.h"
#include "picture/picture_decoder.h"
#include "picture/svg_document_check.h"
#include "picture/thumbnail_size.h"
#include "tests/picture/bitmap_compare.h"
#include "tests/picture/web_header_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
// Views the string's bytes without copying them. The span stays valid only while the string lives
// unchanged, which holds here because every caller passes a named string that outlives the decode.
std::span<const std::uint8_t> Bytes(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A bitmap of one colour, given in red, green, blue order, with alpha defaulting to opaque. The
// tests later read index 2 of a pixel as red and index 0 as blue.
BgraBitmap Solid(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                 std::uint8_t alpha = 255)
{
    BgraBitmap bitmap;
    bitmap.Reset(width, height);
    bitmap.Fill(red, green, blue, alpha);
    return bitmap;
}

// An XML declaration and an svg root carrying the given size attributes around the body.
std::string SvgDrawing(const std::string& size, const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + ">" + body + "</svg>";
}

// Lossless WebP and SVG must match exactly (tolerance 0). Lossy WebP and AVIF may differ by a few
// levels per channel on average.
TEST(WebPictureDecoding, DecodesEachFormatToThePixelsWritten)
{
    struct Case
    {
        const char* name;
        TestPicture picture;
        double tolerance; // mean difference per channel
    };
    const TestPicture opaqueSvg{
        SvgDrawing("width=\"40\" height=\"30\"", "<rect width=\"40\" height=\"30\" fill=\"#3366cc\"/>"),
        Solid(40, 30, 0x33, 0x66, 0xCC)};
    // The view box alone sets the size to 8×4. The red rectangle covers the left four columns, and
    // the right half must come back fully transparent rather than filled with any background
    // colour.
    const TestPicture halfSvg{SvgDrawing("viewBox=\"0 0 8 4\"", "<rect width=\"4\" height=\"4\" fill=\"#ff0000\"/>"), []
                              {
                                  BgraBitmap half = Solid(8, 4, 0, 0, 0, 0);
                                  for (int y = 0; y < 4; ++y)
                                      for (int x = 0; x < 4; ++x)
                                          PutBgra(half.Pixel(x, y), 255, 0, 0);
                                  return half;
                              }()};
    const Case cases[] = {
        {"webp lossless with alpha", MakeWebp(64, 48, {.lossless = true, .alpha = true}), 0},
        {"webp lossy", MakeWebp(64, 48), 3},
        {"avif 8 bits", MakeAvif(64, 48), 2},
        {"avif with alpha", MakeAvif(33, 17, true), 2},
        {"avif 10 bits", MakeAvif(20, 20, false, 10), 2},
        {"svg", opaqueSvg, 0},
        {"svg, transparent where nothing is drawn", halfSvg, 0},
    };
    PictureDecoder decoder;
    for (const auto& c : cases)
    {
        DecodedPicture decoded;
        // An empty size asks for no reduction, so the bitmap must come back at full size to be
        // compared with the expected one.
        ASSERT_EQ(decoder.DecodeMemory(Bytes(c.picture.bytes), {}, decoded), DecodeResult::Ok) << c.name;
        EXPECT_EQ(decoded.fullWidth, c.picture.expected.Width()) << c.name;
        EXPECT_EQ(decoded.fullHeight, c.picture.expected.Height()) << c.name;
        const double difference = MeanDifference(decoded.bitmap, c.picture.expected);
        EXPECT_GE(difference, 0) << c.name;
        EXPECT_LE(difference, c.tolerance) << c.name;
    }
}

TEST(WebPictureDecoding, CompressedSvgAndAnimatedWebpGiveTheirStill)
{
    // The still of an animation is its first frame on the canvas.
    const BgraBitmap first = GradientBitmap(20, 10);
    // Two frames, a gradient then a flat grey, with loop count 0. Only the gradient may appear in
    // the still.
    const std::string animated = MakeAnimatedWebp({{first, 100}, {Solid(20, 10, 9, 9, 9), 100}}, 0);
    const std::string svg =
        SvgDrawing("width=\"12\" height=\"6\"", "<rect width=\"12\" height=\"6\" fill=\"#00ff00\"/>");
    const std::string svgz = fixture::Gzip(svg);

    PictureDecoder decoder;
    DecodedPicture decoded;
    // The same DecodedPicture is reused for the SVGZ decode, so that decode must replace the
    // earlier bitmap completely.
    ASSERT_EQ(decoder.DecodeMemory(Bytes(animated), {}, decoded), DecodeResult::Ok);
    EXPECT_EQ(decoded.bitmap, first);
    ASSERT_EQ(decoder.DecodeMemory(Bytes(svgz), {}, decoded), DecodeResult::Ok);
    EXPECT_EQ(decoded.bitmap, Solid(12, 6, 0, 255, 0));
}

TEST(WebPictureDecoding, ReducedWebpAndAvifDecodingLookLikeTheFullDecoding)
{
    // WebP scales while it decodes; AVIF converts bands of rows and shrinks each row at once, so an odd
    // height spanning several bands, with alpha, shows a band out of place.
    const std::pair<TestPicture, PictureSize> cases[] = {
        {MakeWebp(1600, 1200), {90, 67}},
        {MakeWebp(800, 200, {.lossless = true, .alpha = true}), {90, 22}},
        {MakeWebp(300, 240), {90, 72}},
        {MakeWebp(150, 100), {90, 60}}, // less than twice the thumbnail: decoded whole
        {MakeAvif(640, 481, true), {90, 67}},
        {MakeAvif(150, 300, false, 10), {40, 80}},
        {MakeAvif(150, 100), {90, 60}},
    };
    for (const auto& [picture, size] : cases)
    {
        // DecodeWholeAndReduced decodes the picture once at full size and once reduced, and
        // reports the difference between the two in decoding.difference. A limit of 1.5 allows
        // filter rounding but not a misplaced band.
        const ReducedDecoding decoding = DecodeWholeAndReduced(Bytes(picture.bytes), size);
        ASSERT_EQ(decoding.fullResult, DecodeResult::Ok);
        ASSERT_EQ(decoding.reducedResult, DecodeResult::Ok);
        const DecodedPicture& full = decoding.full;
        const DecodedPicture& reduced = decoding.reduced;
        // The decoder hands back the thumbnail itself.
        EXPECT_EQ(reduced.bitmap.Width(), size.width);
        EXPECT_EQ(reduced.bitmap.Height(), size.height);
        EXPECT_EQ(reduced.fullWidth, full.fullWidth);
        EXPECT_EQ(reduced.fullHeight, full.fullHeight);
        EXPECT_LE(decoding.difference, 1.5) << full.fullWidth << "x" << full.fullHeight;
    }
}

// A 640×480 drawing in a 90×80 box comes out 90×67 (480×90/640 = 67.5). Its left half is white and
// its right half black, so column 10 has blue at 255 and column 80 has blue at 0. A wrong scale or
// offset would move the split away from column 45.
TEST(WebPictureDecoding, SvgIsRenderedStraightAtTheThumbnailSize)
{
    const std::string svg =
        SvgDrawing("width=\"640\" height=\"480\"", "<rect width=\"320\" height=\"480\" fill=\"#ffffff\"/>"
                                                   "<rect x=\"320\" width=\"320\" height=\"480\" fill=\"#000000\"/>");
    PictureDecoder decoder;
    DecodedPicture decoded;
    ASSERT_EQ(decoder.DecodeMemory(Bytes(svg), {90, 80}, decoded), DecodeResult::Ok);
    EXPECT_EQ(decoded.bitmap.Width(), 90);
    EXPECT_EQ(decoded.bitmap.Height(), 67);
    EXPECT_EQ(decoded.fullWidth, 640);
    EXPECT_EQ(decoded.fullHeight, 480);
    EXPECT_EQ(decoded.bitmap.Pixel(10, 30)[0], 255);
    EXPECT_EQ(decoded.bitmap.Pixel(80, 30)[0], 0);
}

TEST(WebPictureDecoding, SvgNeverLoadsWhatLiesOutsideTheDocument)
{
    // A red picture on disk, referred to every way a document can: the drawing must stay empty.
    TempDir dir;
    const TestPicture red{MakePng(4, 4, 2, 8).bytes, {}};
    WriteFileBytes(dir / "red.png", red.bytes);
    const std::string file = (dir / "red.png").string();
    WriteFileBytes(dir / "style.css", "rect { fill: #ff0000; }");
    // The same red picture is reached by file URL, bare path through xlink, relative name, a
    // loopback HTTP address, XInclude, and a CSS import that would paint the rectangle, which is
    // otherwise unfilled, red.
    const std::string references[] = {
        "<image href=\"file://" + file + "\" width=\"10\" height=\"10\"/>",
        "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"" + file + "\" width=\"10\" height=\"10\"/>",
        "<image href=\"red.png\" width=\"10\" height=\"10\"/>",
        "<image href=\"http://127.0.0.1:9/red.png\" width=\"10\" height=\"10\"/>",
        "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + (dir / "style.css").string() +
            "\" parse=\"text\"/>",
        "<style>@import url(\"file://" + (dir / "style.css").string() +
            "\");</style><rect width=\"10\" height=\"10\"/>",
    };
    PictureDecoder decoder;
    for (const auto& reference : references)
    {
        DecodedPicture decoded;
        const std::string svg = SvgDrawing("width=\"10\" height=\"10\"", reference);
        const DecodeResult result = decoder.DecodeMemory(Bytes(svg), {}, decoded);
        if (result != DecodeResult::Ok)
            continue;                                               // refusing the document is as good
        // Index 2 is the red channel. Full red at the centre would mean the outside file was read.
        EXPECT_NE(decoded.bitmap.Pixel(5, 5)[2], 255) << reference; // no red
    }
}

TEST(WebPictureDecoding, HostileSvgIsRefusedFast)
{
    // Nine levels, each naming the level below ten times, so one use of lol9 expands to 10^9
    // copies of lol.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY lol \"lol\">\n";
    for (int level = 1; level <= 9; ++level)
    {
        laughs += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += "&lol" + (level > 1 ? std::to_string(level - 1) : std::string()) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><text>&lol9;</text></svg>";

    // Many references to one flat entity: linear, but still more than a drawing needs.
    std::string wide = "<!DOCTYPE svg [<!ENTITY big \"" + std::string(10000, 'x') +
                       "\">]>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><text>";
    for (int i = 0; i < 200; ++i)
        wide += "&big;";
    wide += "</text></svg>";

    // 5000 nested groups: little text, but deep enough for CheckSvgDocument to call it TooLarge.
    std::string deep = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">";
    for (int i = 0; i < 5000; ++i)
        deep += "<g>";
    for (int i = 0; i < 5000; ++i)
        deep += "</g>";
    deep += "</svg>";

    const std::string external = "<!DOCTYPE svg [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n" +
                                 SvgDrawing("width=\"10\" height=\"10\"", "<text>&secret;</text>");
    const std::string parameter = "<!DOCTYPE svg [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]>\n" +
                                  SvgDrawing("width=\"10\" height=\"10\"", "");
    // The text is harmless, so CheckSvgDocument accepts it. Only the decoder refuses the
    // 100000×100000 canvas.
    const std::string huge = SvgDrawing("width=\"100000\" height=\"100000\"", "");

    struct Case
    {
        const char* name;
        std::string svg;
        SvgCheck check; // refused from the text alone, before the renderer parses anything
        DecodeResult result;
    };
    const Case cases[] = {
        {"billion laughs", laughs, SvgCheck::ExpandsTooMuch, DecodeResult::Corrupt},
        {"wide expansion", wide, SvgCheck::ExpandsTooMuch, DecodeResult::Corrupt},
        {"deep nesting", deep, SvgCheck::TooLarge, DecodeResult::TooLarge},
        {"external entity", external, SvgCheck::LoadsOutside, DecodeResult::Corrupt},
        {"parameter entity", parameter, SvgCheck::LoadsOutside, DecodeResult::Corrupt},
        {"100000 x 100000", huge, SvgCheck::Accepted, DecodeResult::TooLarge},
        {"compressed laughs", fixture::Gzip(laughs), SvgCheck::Accepted, DecodeResult::Corrupt},
    };
    PictureDecoder decoder;
    for (const auto& c : cases)
    {
        // Gzip data does not start with '<', so the text check is skipped for the compressed case.
        // The decoder must still refuse that case after inflating it.
        if (c.svg.front() == '<')
        {
            EXPECT_EQ(CheckSvgDocument(c.svg), c.check) << c.name;
        }
        DecodedPicture decoded;
        EXPECT_EQ(decoder.DecodeMemory(Bytes(c.svg), {90, 80}, decoded), c.result) << c.name;
        // A refused document must leave no partial drawing behind.
        EXPECT_TRUE(decoded.bitmap.Empty()) << c.name;
    }

    // The same declarations used sparingly are an ordinary document.
    const std::string friendly =
        "<!DOCTYPE svg [<!ENTITY ns \"http://www.w3.org/2000/svg\">]>\n"
        "<svg xmlns=\"&ns;\" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>";
    DecodedPicture decoded;
    EXPECT_EQ(decoder.DecodeMemory(Bytes(friendly), {}, decoded), DecodeResult::Ok);
}
} // namespace
