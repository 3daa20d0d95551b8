/*
 * Checks that ImageInfo::AnalyseHeader reads type, size, bit depth, frame count and loop count
 * from hand-built WebP, AVIF, animated PNG and SVG headers, and that it leaves web pages, other
 * XML and HEIF unrecognised. Every row of the table carries its bytes together with all the values
 * it expects. The first test passes each row whole. The second passes only the first
 * kAnalysedBytes of two larger files, then reads the whole file with ReadSizeFromFile on the same
 * ImageInfo, so it shows the file read filling in what the prefix could not give.
 */
#include <gtest/gtest.h>

#include "picture/image_info.h"
#include "tests/picture/web_header_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
// One row of expectations: result is AnalyseHeader's return value and depth its bitsPerPixel.
// loops defaults to 0, so only rows that give a loop count expect one.
struct WebHeaderCase
{
    const char* name;
    std::string data;
    int result;
    int type;
    std::uint32_t width;
    std::uint32_t height;
    int depth;
    std::uint32_t frames;
    std::uint32_t loops = 0;
};

// Wraps the attributes in a minimal svg root with one child element, so the size reader sees a
// real svg tag and not an empty document.
std::string Svg(const std::string& attributes)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes + "><rect width=\"1\" height=\"1\"/></svg>";
}

std::vector<WebHeaderCase> WebHeaderCases()
{
    using namespace fixture;
    // Each ANMF chunk here is 8 + 26 bytes. After 12 bytes of RIFF header, 18 of VP8X and 14 of
    // ANIM, the frames start at byte 44. The cut at 80 below therefore falls inside the second
    // frame's chunk, which runs from 78 to 112.
    const std::string animated = WebpAnimated(300, 200, 3, 4);
    // The 20000 spaces make the stream long enough that cutting off its last 12 bytes loses the
    // 8-byte gzip trailer and the end of the deflate data, while the start holding the sizes still
    // inflates.
    const std::string compressedLong = Gzip(Svg("width=\"50\" height=\"25\"") + std::string(20000, ' '));
    // Cutting this at find("moov") keeps the meta box and the 4-byte moov size but none of the
    // track. The row expects 2 frames, meaning animated with the count unknown, while size and
    // depth still come from the meta item.
    const std::string longSequence = AvifSequence({.width = 64, .height = 48}, 12);
    // Worked offsets: the bad start code is byte 23 (12 of RIFF header, 8 of chunk header, 3 of
    // frame tag). The lossless signature sits at byte 20. The cut at 24 keeps the frame tag and
    // one start-code byte but no sizes. AVIF depth is channels times bits plus bits for alpha,
    // e.g. 3×10+10 = 40 and 1×8 = 8 for grey. SVG inches count 96 pixels and points 96/72, so 2in
    // gives 192 and 36pt gives 48. A width of 60 over a 30×10 view box gives height 60×10/30 = 20.
    return {
        {"webp lossy", WebpLossy(640, 480), 0, IMG_WEBP, 640, 480, 24, 1},
        {"webp lossy, scaling bits ignored", WebpLossy(0x4000 | 100, 0xC000 | 50), 0, IMG_WEBP, 100, 50, 24, 1},
        {"webp lossy, bad start code", WebpLossy(10, 10).replace(23, 1, "\x9E"), IMG_ERROR, IMG_ERROR, 0, 0, 0, 0},
        {"webp lossless with alpha", WebpLossless(16384, 1, true), 0, IMG_WEBP, 16384, 1, 32, 1},
        {"webp lossless opaque", WebpLossless(1, 16384, false), 0, IMG_WEBP, 1, 16384, 24, 1},
        {"webp lossless, bad signature", WebpLossless(5, 5, false).replace(20, 1, "\x2E"), IMG_ERROR, IMG_ERROR, 0, 0,
         0, 0},
        {"webp extended still", Webp(VP8X(1 << 24, 3, 0) + RiffChunk("VP8 ", "x")), 0, IMG_WEBP, 1 << 24, 3, 24, 1},
        {"webp animated, complete", animated, 0, IMG_WEBP, 300, 200, 32, 3, 4},
        {"webp animated, one frame", WebpAnimated(2, 2, 1, 0), 0, IMG_WEBP, 2, 2, 32, 1},
        // Cut inside the second frame: animated, but how many frames is not known yet.
        {"webp animated, cut", animated.substr(0, 80), 0, IMG_WEBP, 300, 200, 32, 2, 4},
        {"webp animated, RIFF size beyond the chunks",
         animated.substr(0, 4) + std::string("\xFF\xFF\0\0", 4) + animated.substr(8), 0, IMG_WEBP, 300, 200, 32, 3, 4},
        {"webp cut before its sizes", WebpLossy(640, 480).substr(0, 24), 0, IMG_WEBP, 0, 0, 0, 0},
        {"webp unknown first chunk", Webp(RiffChunk("VP9 ", "xxxxxxxxxxxx")), IMG_ERROR, IMG_ERROR, 0, 0, 0, 0},
        {"avi stays avi", "RIFF\x10\0\0\0AVI LIST", 0, IMG_AVI, 0, 0, 0, 0},
        {"avif rgb 8", Avif({.width = 1920, .height = 1080}), 0, IMG_AVIF, 1920, 1080, 24, 1},
        {"avif 10-bit with alpha", Avif({.width = 5, .height = 6, .bits = 10, .alpha = true}), 0, IMG_AVIF, 5, 6, 40,
         1},
        {"avif grey", Avif({.width = 5, .height = 6, .channels = 1}), 0, IMG_AVIF, 5, 6, 8, 1},
        {"avif turned a quarter", Avif({.width = 400, .height = 300, .quarterTurn = true}), 0, IMG_AVIF, 300, 400, 24,
         1},
        {"avif brand only among the compatible ones",
         Ftyp("mif1", {"miaf", "avif"}) + AvifMeta({.width = 9, .height = 8}), 0, IMG_AVIF, 9, 8, 24, 1},
        {"avif whose meta goes on past the data",
         (Ftyp("avif", {"avif"}) + AvifMeta({.width = 9, .height = 8}, Box("idat", std::string(9000, 'x'))))
             .substr(0, 8192),
         0, IMG_AVIF, 9, 8, 24, 1},
        {"avif whose primary item number is cut short",
         Ftyp("avif", {"avif"}) + FullBox("meta", FullBox("pitm", ByteBuilder().U16BE(1).Str(), 1)), 0, IMG_AVIF, 0, 0,
         0, 1},
        {"avif cut before its properties", Avif({.width = 9, .height = 8}).substr(0, 60), 0, IMG_AVIF, 0, 0, 0, 1},
        {"avif sequence", longSequence, 0, IMG_AVIF, 64, 48, 24, 12},
        {"avif sequence without a still item", AvifSequence({.width = 33, .height = 22}, 5, false), 0, IMG_AVIF, 33, 22,
         0, 5},
        {"avif sequence cut before its track", longSequence.substr(0, longSequence.find("moov")), 0, IMG_AVIF, 64, 48,
         24, 2},
        {"heif is not a picture we take", Ftyp("heic", {"mif1", "heic"}), 0, IMG_UNKNOWN, 0, 0, 0, 0},
        {"apng", Apng(100, 80, 7, 3), 0, IMG_APNG, 100, 80, 32, 7, 3},
        {"apng playing forever", Apng(1, 1, 2, 0), 0, IMG_APNG, 1, 1, 32, 2, 0},
        {"control after the image data is a still png", Apng(100, 80, 7, 3, false), 0, IMG_PNG, 100, 80, 32, 1},
        {"svg with pixel sizes", Svg("width=\"120\" height='80px'"), 0, IMG_SVG, 120, 80, 0, 1},
        {"svg in inches and points", Svg("width=\"2in\" height=\"36pt\""), 0, IMG_SVG, 192, 48, 0, 1},
        {"svg sized by its view box", Svg("viewBox=\"0 0 300.4 150\""), 0, IMG_SVG, 300, 150, 0, 1},
        {"svg width and view box proportions", Svg("width=\"60\" viewBox=\"-5,-5,30,10\""), 0, IMG_SVG, 60, 20, 0, 1},
        {"svg percentages fall back to the view box", Svg("width=\"100%\" height=\"100%\" viewBox=\"0 0 64 32\""), 0,
         IMG_SVG, 64, 32, 0, 1},
        {"svg without any size", Svg(""), 0, IMG_SVG, 0, 0, 0, 1},
        {"svg after prologue",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a <svg> in a comment -->\n<!DOCTYPE svg [<!ENTITY a \"b>\">]>\n" +
             Svg("width=\"3\" height=\"4\""),
         0, IMG_SVG, 3, 4, 0, 1},
        {"svg with a prefix", "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\" width=\"7\" height=\"9\"/>", 0, IMG_SVG, 7,
         9, 0, 1},
        {"svg compressed", Gzip(Svg("width=\"50\" height=\"25\"")), 0, IMG_SVG, 50, 25, 0, 1},
        {"svg compressed, cut", compressedLong.substr(0, compressedLong.size() - 12), 0, IMG_SVG, 50, 25, 0, 1},
        {"html is a page", "<!DOCTYPE html><html><body><svg width=\"5\" height=\"5\"></svg></body></html>", 0,
         IMG_UNKNOWN, 0, 0, 0, 0},
        {"xml of another kind", "<?xml version=\"1.0\"?><rss version=\"2.0\"></rss>", 0, IMG_UNKNOWN, 0, 0, 0, 0},
        {"gzip of a page", Gzip("<html><body>text</body></html>"), 0, IMG_UNKNOWN, 0, 0, 0, 0},
    };
}

// One ImageInfo serves every row, so a field that one row sets and the next leaves alone would
// show up as a mismatch. fileSize is set to the row's length before each call. dpi is expected to
// stay 0 for every one of these formats.
TEST(WebHeaders, AnalyseHeaderReadsTodaysFormats)
{
    ImageInfo info;
    for (const auto& c : WebHeaderCases())
    {
        info.fileSize = static_cast<std::uint32_t>(c.data.size());
        const int result = info.AnalyseHeader("http://host/file", reinterpret_cast<const unsigned char*>(c.data.data()),
                                              c.data.size());
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(info.type, c.type) << c.name;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
        EXPECT_EQ(info.bitsPerPixel, c.depth) << c.name;
        EXPECT_EQ(info.frames, c.frames) << c.name;
        EXPECT_EQ(info.loops, c.loops) << c.name;
        EXPECT_EQ(info.dpi, 0u) << c.name;
    }
}

TEST(WebHeaders, WholeFileGivesWhatTheFirstBytesLack)
{
    // A block before the properties pushes the AVIF's size past the first 8 KB; the animated WebP's
    // frames go on beyond them, so only the whole file counts them.
    using namespace fixture;
    // The ftyp is 24 bytes and the free box 9008, so meta starts at byte 9032. That is beyond the
    // first kAnalysedBytes, so the prefix gives the type but no size, hence firstWidth 0.
    const std::string avif =
        Ftyp("avif", {"mif1", "avif"}) + Box("free", std::string(9000, '\0')) + AvifMeta({.width = 77, .height = 55});
    // With 34 bytes per frame after a 44-byte head, the first 8 KB reaches only about 240 of the
    // 400 frames. So the prefix check asks for at least two frames and fewer than the whole file's
    // count.
    const std::string webp = WebpAnimated(40, 30, 400, 0);
    struct Case
    {
        const char* name;
        std::string data;
        int type;
        std::uint32_t firstWidth;
        std::uint32_t firstFrames; // at least this many; fewer than the whole file's when it animates
        std::uint32_t width;
        std::uint32_t frames;
    };
    const Case cases[] = {
        {"avif", avif, IMG_AVIF, 0, 1, 77, 1},
        {"webp", webp, IMG_WEBP, 40, 2, 40, 400},
    };
    TempDir dir;
    for (const auto& c : cases)
    {
        ImageInfo info;
        info.fileSize = static_cast<std::uint32_t>(c.data.size());
        // Keeps the case meaningful: a file no longer than the prefix would make both readings
        // identical.
        ASSERT_GT(c.data.size(), ImageInfo::kAnalysedBytes) << c.name;
        ASSERT_EQ(info.AnalyseHeader("http://host/p", reinterpret_cast<const unsigned char*>(c.data.data()),
                                     ImageInfo::kAnalysedBytes),
                  0)
            << c.name;
        ASSERT_EQ(info.type, c.type) << c.name;
        EXPECT_EQ(info.width, c.firstWidth) << c.name;
        EXPECT_GE(info.frames, c.firstFrames) << c.name;
        if (c.frames > 1)
        {
            EXPECT_LT(info.frames, c.frames) << c.name;
        }
        WriteFileBytes(dir / c.name, c.data);
        // Reads the file from disk into the same info that the prefix filled. Width and frames
        // must now be the whole file's values.
        ASSERT_TRUE(info.ReadSizeFromFile(dir / c.name)) << c.name;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.frames, c.frames) << c.name;
    }
}
} // namespace
