/*
 * Checks each picture format end to end: KitCases builds pictures with each format's writer or by
 * hand, and pairs each with the header facts ImageInfo should report and the pixels PictureDecoder
 * should produce. The main test gives each case first to AnalyseHeader, which sees at most the
 * first 8192 bytes plus the file size set beside them. It then gives the case to DecodeMemory and
 * compares the decoded bitmap with the written one, within the case's tolerance. Two further tests
 * cover a DCX container whose first page is a PCX, and format detection that ignores the file
 * name.
 */
#include <gtest/gtest.h>

#include "picture/image_info.h"
#include "picture/picture_decoder.h"
#include "tests/picture/bitmap_compare.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
// A picture made by a format's own writer (or by hand), what its header says, and how close the decoded
// pixels must come to what was written (0: exactly; lossy JPEG a little off on average).
struct KitCase
{
    std::string name;
    TestPicture picture;
    int type;
    // Bits per pixel as the header reports them, not as decoded: a palette PNG reports 8 at any
    // bit depth, and a 16-bit colour PNG reports 48.
    int depth;
    std::uint32_t frames;
    // Dots per inch after unit conversion: 28 per centimetre reads as 71 (28 x 2.54 = 71.12), 100
    // per centimetre as 254, and 3780 per metre as 96; some headers without a unit still report a
    // figure, like the progressive JPEG's 96, while others report 0.
    std::uint32_t dpi;
    // Largest MeanDifference allowed between decoded and written pixels; the JPEG cases use 3 and
    // the RGBA TIFF 1.
    double tolerance = 0;
    std::uint32_t headerHeight = 0; // when the header stores the height differently (top-down bitmaps)
};

std::vector<KitCase> KitCases()
{
    std::vector<KitCase> cases;
    struct PngKind
    {
        int colourType;
        int bitDepth;
        int depth;
    };
    // Each PNG colour type and bit depth, with the depth the header should report; every kind is
    // also written interlaced, so the 15 kinds give 30 cases, all 37 x 21 and decoded exactly.
    for (const PngKind kind : {PngKind{0, 1, 1},
                               {0, 2, 2},
                               {0, 4, 4},
                               {0, 8, 8},
                               {0, 16, 16},
                               {2, 8, 24},
                               {2, 16, 48},
                               {3, 1, 8},
                               {3, 2, 8},
                               {3, 4, 8},
                               {3, 8, 8},
                               {4, 8, 16},
                               {4, 16, 32},
                               {6, 8, 32},
                               {6, 16, 64}})
    {
        for (const bool interlaced : {false, true})
        {
            cases.push_back({"png type " + std::to_string(kind.colourType) + " depth " + std::to_string(kind.bitDepth) +
                                 (interlaced ? " interlaced" : ""),
                             MakePng(37, 21, kind.colourType, kind.bitDepth, interlaced), IMG_PNG, kind.depth, 1, 0});
        }
    }
    // The JPEG cases allow a mean difference of 3, since a lossy stream does not decode back to
    // the written pixels exactly.
    cases.push_back({"jpeg rgb 72 dpi", MakeJpeg(64, 48), IMG_JPEG, 24, 1, 72, 3});
    // JFIF unit 2 is dots per centimetre, so a density of 28 is reported as 71 dpi (71.12 cut to a
    // whole number).
    cases.push_back(
        {"jpeg grey 28 dots/cm", MakeJpeg(33, 17, {JpegColour::Grey, false, 2, 28}), IMG_JPEG, 8, 1, 71, 3});
    // JFIF unit 0 gives only an aspect ratio, yet the header is still expected to report 96 dpi.
    cases.push_back(
        {"jpeg progressive, no unit", MakeJpeg(70, 50, {JpegColour::Rgb, true, 0, 1}), IMG_JPEG, 24, 1, 96, 3});
    // CMYK streams carry an Adobe marker instead of JFIF, so no density.
    cases.push_back({"jpeg cmyk", MakeJpeg(40, 30, {JpegColour::Cmyk, false, 1, 300}), IMG_JPEG, 32, 1, 0, 3});
    cases.push_back(
        {"jpeg cmyk progressive", MakeJpeg(40, 30, {JpegColour::Cmyk, true, 1, 300}), IMG_JPEG, 32, 1, 0, 3});
    cases.push_back({"gif still", MakeGif(30, 20), IMG_GIF, 4, 1, 0});
    cases.push_back({"gif animated", MakeGif(30, 20, {.frames = 3}), IMG_GIF, 4, 2, 0});
    cases.push_back({"gif interlaced", MakeGif(30, 21, {.interlaced = true}), IMG_GIF, 4, 1, 0});
    cases.push_back(
        {"gif frame on a larger screen, transparent colour",
         MakeGif(10, 8, {.transparentIndex = 3, .screenWidth = 25, .screenHeight = 15, .left = 4, .top = 5}), IMG_GIF,
         4, 1, 0});
    // The 10 x 8 frame placed at (6, 4) reaches 16 x 12, past the 12 x 9 screen, and must still
    // decode and match the expected pixels.
    cases.push_back({"gif frame beyond the screen",
                     MakeGif(10, 8, {.screenWidth = 12, .screenHeight = 9, .left = 6, .top = 4}), IMG_GIF, 4, 1, 0});
    // The TIFF cases expect 0 frames from the header, and 72 dpi when no resolution is given.
    cases.push_back(
        {"tiff II rgb 300 dpi", MakeTiff(20, 10, {.xResolution = 300, .yResolution = 300}), IMG_TIFF, 24, 0, 300});
    cases.push_back({"tiff MM rgb", MakeTiff(20, 10, {.bigEndian = true}), IMG_TIFF, 24, 0, 72});
    cases.push_back({"tiff II rgba", MakeTiff(20, 10, {.kind = TiffKind::Rgba8}), IMG_TIFF, 24, 0, 72, 1});
    // TIFF resolution unit 3 is centimetres, so a y resolution of 100 is reported as 254 dpi (100
    // x 2.54).
    cases.push_back(
        {"tiff MM grey, centimetres",
         MakeTiff(20, 10, {.kind = TiffKind::Grey8, .bigEndian = true, .resolutionUnit = 3, .yResolution = 100}),
         IMG_TIFF, 8, 0, 254});
    cases.push_back({"tiff palette, no unit", MakeTiff(20, 10, {.kind = TiffKind::Palette8, .resolutionUnit = 1}),
                     IMG_TIFF, 8, 0, 0});
    cases.push_back(
        {"tiff MM rgb 16", MakeTiff(20, 10, {.kind = TiffKind::Rgb16, .bigEndian = true}), IMG_TIFF, 48, 0, 72});
    cases.push_back({"tiff tiled lzw", MakeTiff(40, 35, {.tiled = true, .compressed = true}), IMG_TIFF, 24, 0, 72});
    // Info-header BMPs at each listed bit depth report that depth and 72 dpi.
    for (const int bits : {1, 4, 8, 16, 24, 32})
        cases.push_back({"bmp info " + std::to_string(bits), MakeBmp(19, 7, {.bits = bits}), IMG_BMP, bits, 1, 72});
    // Core-header BMPs report 0 dpi, because that header has no resolution fields.
    for (const int bits : {1, 4, 8, 24})
        cases.push_back({"bmp core " + std::to_string(bits), MakeBmp(19, 7, {.bits = bits, .coreHeader = true}),
                         IMG_BMP, bits, 1, 0});
    // 3780 pixels per metre is 96 dpi (3780 x 0.0254 = 96.01); a top-down BMP stores its height
    // negated, so the raw header value is -5 read as an unsigned 32-bit number.
    cases.push_back({"bmp top-down", MakeBmp(9, 5, {.topDown = true, .pixelsPerMetre = 3780}), IMG_BMP, 24, 1, 96, 0,
                     static_cast<std::uint32_t>(-5)});
    cases.push_back({"bmp rle8", MakeBmp(41, 9, {.bits = 8, .runLength = true}), IMG_BMP, 8, 1, 72});
    cases.push_back({"bmp rle4", MakeBmp(41, 9, {.bits = 4, .runLength = true}), IMG_BMP, 4, 1, 72});
    cases.push_back({"bmp 16 bit fields", MakeBmp(11, 6, {.bits = 16, .bitFields = true}), IMG_BMP, 16, 1, 72});
    cases.push_back({"bmp 32 bit fields", MakeBmp(11, 6, {.bits = 32, .bitFields = true}), IMG_BMP, 32, 1, 72});
    // Bits per plane times the plane count gives the reported depth (1 x 4 = 4, 8 x 3 = 24);
    // without a resolution argument these cases expect 150 dpi.
    cases.push_back({"pcx 1 bit", MakePcx(21, 5, 1, 1, 300), IMG_PCX, 1, 1, 300});
    cases.push_back({"pcx 4 planes", MakePcx(21, 5, 1, 4), IMG_PCX, 4, 1, 150});
    cases.push_back({"pcx 4 bits", MakePcx(21, 5, 4, 1), IMG_PCX, 4, 1, 150});
    cases.push_back({"pcx 8 bits", MakePcx(21, 5, 8, 1), IMG_PCX, 8, 1, 150});
    cases.push_back({"pcx 24 bits", MakePcx(210, 5, 8, 3, 72), IMG_PCX, 24, 1, 72});
    return cases;
}

// One ImageInfo and one PictureDecoder serve every case, so state left over from an earlier case
// would show up as a mismatch.
TEST(PictureKit, HeaderFactsAndDecodedPixelsMatchWhatWasWritten)
{
    PictureDecoder decoder;
    ImageInfo info;
    for (const auto& c : KitCases())
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.picture.bytes.data());
        // fileSize is set first, because AnalyseHeader is given at most 8192 bytes and cannot
        // learn the whole size from them.
        info.fileSize = static_cast<std::uint32_t>(c.picture.bytes.size());
        ASSERT_EQ(info.AnalyseHeader("file", bytes, std::min<std::size_t>(c.picture.bytes.size(), 8192)), 0) << c.name;
        EXPECT_EQ(info.type, c.type) << c.name;
        EXPECT_EQ(info.width, static_cast<std::uint32_t>(c.picture.expected.Width())) << c.name;
        EXPECT_EQ(info.height,
                  c.headerHeight != 0 ? c.headerHeight : static_cast<std::uint32_t>(c.picture.expected.Height()))
            << c.name;
        EXPECT_EQ(info.bitsPerPixel, c.depth) << c.name;
        EXPECT_EQ(info.frames, c.frames) << c.name;
        EXPECT_EQ(info.dpi, c.dpi) << c.name;

        DecodedPicture decoded;
        const std::span<const std::uint8_t> data(bytes, c.picture.bytes.size());
        ASSERT_EQ(decoder.DecodeMemory(data, {}, decoded), DecodeResult::Ok) << c.name;
        EXPECT_EQ(decoded.fullWidth, c.picture.expected.Width()) << c.name;
        EXPECT_EQ(decoded.fullHeight, c.picture.expected.Height()) << c.name;
        // MeanDifference is negative when the two bitmaps differ in size, which the first check
        // reports apart from a pixel mismatch.
        const double difference = MeanDifference(decoded.bitmap, c.picture.expected);
        EXPECT_GE(difference, 0) << c.name << ": decoded size differs";
        EXPECT_LE(difference, c.tolerance) << c.name;
    }
}

TEST(PictureKit, DcxDecodesItsFirstPage)
{
    const TestPicture page = MakePcx(13, 6, 8, 1);
    // The page offset sits after the four-byte signature, and the page follows the zero entry that
    // ends the list: 4 + 4 + 8 = 16.
    std::string dcx("\xB1\x68\xDE\x3A", 4);
    dcx += std::string("\x10\0\0\0", 4) + std::string(8, '\0'); // one page at 16, then the end of the list
    dcx += page.bytes;
    PictureDecoder decoder;
    DecodedPicture decoded;
    ASSERT_EQ(decoder.DecodeMemory({reinterpret_cast<const std::uint8_t*>(dcx.data()), dcx.size()}, {}, decoded),
              DecodeResult::Ok);
    // Only the first page is decoded, and its pixels must match exactly.
    EXPECT_EQ(MeanDifference(decoded.bitmap, page.expected), 0);
}

TEST(PictureKit, FormatComesFromTheContentNotTheName)
{
    // An 8-bit RGB PNG saved under a .jpg name must still decode as a PNG, pixel for pixel.
    const TestPicture png = MakePng(5, 4, 2, 8);
    TempDir dir;
    WriteFileBytes(dir / "photo.jpg", png.bytes);
    WriteFileBytes(dir / "clip.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16));
    PictureDecoder decoder;
    DecodedPicture decoded;
    EXPECT_EQ(decoder.DecodeFile(dir / "photo.jpg", {}, decoded), DecodeResult::Ok);
    EXPECT_EQ(decoded.bitmap, png.expected);
    // A RIFF AVI header is not a picture: the result is Unsupported and the bitmap left over from
    // the PNG decode is emptied.
    EXPECT_EQ(decoder.DecodeFile(dir / "clip.avi", {}, decoded), DecodeResult::Unsupported);
    EXPECT_TRUE(decoded.bitmap.Empty());
    // A missing path and a directory both give Unreadable.
    EXPECT_EQ(decoder.DecodeFile(dir / "missing.png", {}, decoded), DecodeResult::Unreadable);
    EXPECT_EQ(decoder.DecodeFile(dir.Path(), {}, decoded), DecodeResult::Unreadable);
}
} // namespace
