/*
 * Tests ImageInfo's two entry points. TypeFromName takes a type from the extension of a URL's path
 * and keeps the file name in urlName. AnalyseHeader reads type, size, depth, frame count and
 * resolution from a file's first bytes, then sets storeName. Header cases are built byte by byte
 * with the fixture helpers and run through one reused ImageInfo, so every field must be reset
 * between files. The last three tests pin down storeName. It depends on the file size and the
 * analysed bytes, takes the type's extension and always has the shape that IsStoredNameShape
 * accepts.
 */
#include <gtest/gtest.h>

#include "picture/image_info.h"
#include "platform/stored_name.h"
#include "tests/picture/header_fixtures.h"

using namespace fotorake;

namespace
{
struct NameCase
{
    const char* url;
    int type;
    const char* urlName;
};

// Whichever of '?' and '#' comes first ends the path, and extensions match in any case. A name
// only in the query, a path ending in '/', an empty stem before ".gif" or no extension all give no
// type. An unknown extension keeps its name, and backslash paths work too.
const NameCase kNameCases[] = {
    {"http://host/photo.JPG?x=1#top", IMG_JPEG, "photo.JPG"},
    {"http://host/a/b.jpeg", IMG_JPEG, "b.jpeg"},
    {"http://host/pic.jfif", IMG_JPEG, "pic.jfif"},
    {"http://host/x.Tiff", IMG_TIFF, "x.Tiff"},
    {"http://host/x.dcx", IMG_PCX, "x.dcx"},
    {"http://host/clip.mov", IMG_MOV, "clip.mov"},
    {"http://host/clip.ram", IMG_RM, "clip.ram"},
    {"http://host/s.asx", IMG_ASF, "s.asx"},
    {"http://host/m.mpe", IMG_MPEG, "m.mpe"},
    {"http://host/page.cgi", IMG_UNKNOWN, "page.cgi"},
    {"http://host/p.gif#f?x", IMG_GIF, "p.gif"},
    {"http://host/get?file=a.gif", IMG_UNKNOWN, ""},
    {"http://host/dir/", IMG_UNKNOWN, ""},
    {"http://host/.gif", IMG_UNKNOWN, ""},
    {"http://host/noextension", IMG_UNKNOWN, ""},
    {"c:\\pictures\\b.png", IMG_PNG, "b.png"},
    {"", IMG_UNKNOWN, ""},
};

TEST(ImageInfo, TypeFromNameReadsTheExtensionOfTheUrlPath)
{
    for (const auto& c : kNameCases)
    {
        ImageInfo info;
        EXPECT_EQ(info.TypeFromName(c.url), c.type) << c.url;
        EXPECT_STREQ(info.urlName, c.urlName) << c.url;
    }
}

TEST(ImageInfo, UrlNameIsCutTo63Characters)
{
    ImageInfo info;
    // The type still comes from ".gif", but urlName keeps only the first 63 characters, so the
    // extension is cut off.
    const std::string url = "http://host/" + std::string(100, 'n') + ".gif";
    EXPECT_EQ(info.TypeFromName(url.c_str()), IMG_GIF);
    EXPECT_EQ(std::string(info.urlName), std::string(63, 'n'));
}

struct HeaderCase
{
    const char* name;
    const char* url;
    std::string data;
    int result;
    int type;
    std::uint32_t width;
    std::uint32_t height;
    int depth;
    std::uint32_t frames;
    std::uint32_t dpi;
};

// Encodes a TIFF RATIONAL: two unsigned 32-bit values, numerator then denominator, in the file's
// byte order.
std::string Rational(std::uint32_t numerator, std::uint32_t denominator, bool bigEndian = false)
{
    ByteBuilder b;
    if (bigEndian)
        b.U32BE(numerator).U32BE(denominator);
    else
        b.U32LE(numerator).U32LE(denominator);
    return b.Str();
}

// Fields in order are the name, URL, bytes, result, type, width, height, bits per pixel, frames
// and dpi. Signatures decide over names: GIF content named page.cgi is still a GIF, and "MZ" makes
// any name an executable. HTML named .gif is an error, while HTML named .cgi is unknown.
std::vector<HeaderCase> HeaderCases()
{
    using namespace fixture;
    // Out-of-line values start right after the directory: 8 + 2 + 12 x 7 + 4 = 98 for seven
    // entries and 86 for six.
    const std::uint32_t extra7 = TiffExtraOffset(7);
    const std::uint32_t extra6 = TiffExtraOffset(6);
    // JPEG density 28 per centimetre gives 28 x 2.54 = 71.12, read as 71. BMP 2835 pixels per
    // metre gives 2835 x 0.0254 = 72.0. TIFF 100 per centimetre gives 254. JPEG depth is 8 bits
    // per component, so 3, 1 and 4 components give 24, 8 and 32. A top-down BMP's height of -3 is
    // kept as the unsigned 0xFFFFFFFD.
    return {
        {"jpeg units 2 density 28", "a.jpg", JpegHeader(2, 28, 640, 480), 0, IMG_JPEG, 640, 480, 24, 1, 71},
        {"jpeg units 0", "a.jpg", JpegHeader(0, 1, 10, 20), 0, IMG_JPEG, 10, 20, 24, 1, 96},
        {"jpeg units 1", "a.jpg", JpegHeader(1, 300, 10, 20, 1), 0, IMG_JPEG, 10, 20, 8, 1, 300},
        {"jpeg unknown units", "a.jpg", JpegHeader(7, 300, 10, 20, 4), 0, IMG_JPEG, 10, 20, 32, 1, 0},
        {"jpeg cut before its frame", "a.jpg", JpegHeader(1, 300, 10, 20).substr(0, 22), 0, IMG_JPEG, 0, 0, 0, 1, 300},
        {"jpeg segment length 1", "a.jpg", std::string("\xFF\xD8\xFF\xE1\x00\x01zzzz", 10), IMG_ERROR, IMG_ERROR, 0, 0,
         0, 0, 0},
        {"bmp 2835 pixels per metre", "a.bmp", BmpInfoHeader(100, 50, 24, 2835), 0, IMG_BMP, 100, 50, 24, 1, 72},
        {"bmp top-down keeps its height", "a.bmp", BmpInfoHeader(4, -3, 8, 0), 0, IMG_BMP, 4, 0xFFFFFFFD, 8, 1, 0},
        {"bmp core header", "a.bmp", BmpCoreHeader(30, 40, 1, 4), 0, IMG_BMP, 30, 40, 4, 1, 0},
        {"bmp cut after the width", "a.bmp", BmpInfoHeader(100, 50, 24, 2835).substr(0, 22), 0, IMG_BMP, 100, 0, 0, 1,
         0},
        {"os/2 bitmap array", "a.bmp", "BA" + BmpInfoHeader(1, 1, 1, 0).substr(2), IMG_ERROR, IMG_ERROR, 0, 0, 0, 0, 0},
        {"text starting with 'pi' looks like a bitmap", "a.txt", "picture of the day, more text here", IMG_ERROR,
         IMG_ERROR, 0, 0, 0, 0, 0},
        {"gif two frames", "a.gif", Gif(3), 0, IMG_GIF, 320, 200, 2, 2, 0},
        {"gif one frame and trailer", "a.gif", Gif(1), 0, IMG_GIF, 320, 200, 2, 1, 0},
        {"gif one frame, data ends", "a.gif", Gif(1, false), 0, IMG_GIF, 320, 200, 2, 1, 0},
        {"gif without frames, bad block", "a.gif", Gif(0, false) + "Z", IMG_ERROR, IMG_ERROR, 0, 0, 0, 0, 0},
        {"gif header only", "a.gif", "GIF89a", 0, IMG_GIF, 0, 0, 0, 0, 0},
        {"gif content under another name", "page.cgi", Gif(1), 0, IMG_GIF, 320, 200, 2, 1, 0},
        {"lower-case gif signature", "x", "gif89a" + Gif(1).substr(6), 0, IMG_GIF, 320, 200, 2, 1, 0},
        {"html named .gif", "picture.gif", "<html><body>moved</body></html>", IMG_ERROR, IMG_ERROR, 0, 0, 0, 0, 0},
        {"html named .cgi", "page.cgi", "<html><body>a page</body></html>", 0, IMG_UNKNOWN, 0, 0, 0, 0, 0},
        {"movie by name only", "clip.mov",
         std::string("\0\0\0\x14"
                     "ftypqt  ",
                     12),
         IMG_ERROR, IMG_ERROR, 0, 0, 0, 0, 0},
        {"tiff rgba", "a.tif",
         Tiff(false,
              {{256, 3, 1, 64},
               {257, 3, 1, 48},
               {258, 3, 4, extra7},
               {277, 3, 1, 4},
               {282, 5, 1, extra7 + 8},
               {283, 5, 1, extra7 + 16},
               {296, 3, 1, 2}},
              ByteBuilder().U16LE(8).U16LE(8).U16LE(8).U16LE(8).Str() + Rational(300, 1) + Rational(300, 1)),
         0, IMG_TIFF, 64, 48, 24, 0, 300},
        {"tiff grey", "a.tif", Tiff(false, {{256, 4, 1, 7}, {257, 4, 1, 9}, {258, 3, 1, 8}, {277, 3, 1, 1}}), 0,
         IMG_TIFF, 7, 9, 8, 0, 1},
        {"tiff big-endian rgb in centimetres", "a.tif",
         Tiff(true,
              {{256, 3, 1, 640},
               {257, 3, 1, 480},
               {258, 3, 3, extra6},
               {277, 3, 1, 3},
               {283, 5, 1, extra6 + 6},
               {296, 3, 1, 3}},
              ByteBuilder().U16BE(16).U16BE(16).U16BE(16).Str() + Rational(100, 1, true)),
         0, IMG_TIFF, 640, 480, 48, 0, 254},
        {"tiff one bits value for three samples", "a.tif", Tiff(false, {{258, 3, 1, 8}, {277, 3, 1, 3}}), 0, IMG_TIFF,
         0, 0, 24, 0, 1},
        {"tiff without bits per sample", "a.tif", Tiff(false, {{256, 3, 1, 5}, {296, 3, 1, 1}}), 0, IMG_TIFF, 5, 0, 8,
         0, 0},
        {"tiff zero denominator", "a.tif", Tiff(false, {{282, 5, 1, TiffExtraOffset(1)}}, Rational(72, 0)), 0, IMG_TIFF,
         0, 0, 8, 0, 0},
        {"tiff empty directory", "a.tif", Tiff(false, {}), 0, IMG_TIFF, 0, 0, 1, 0, 1},
        {"tiff directory beyond the data", "a.tif", ByteBuilder().Bytes("II*").U8(0).U32LE(9000).Str(), 0, IMG_TIFF, 0,
         0, 0, 0, 0},
        {"png rgba 8", "a.png", PngHeader(800, 600, 8, 6), 0, IMG_PNG, 800, 600, 32, 1, 0},
        {"png rgb 16", "a.png", PngHeader(1, 2, 16, 2), 0, IMG_PNG, 1, 2, 48, 1, 0},
        {"png palette", "a.png", PngHeader(1, 2, 4, 3), 0, IMG_PNG, 1, 2, 8, 1, 0},
        {"png grey alpha", "a.png", PngHeader(1, 2, 8, 4), 0, IMG_PNG, 1, 2, 16, 1, 0},
        {"png grey 1", "a.png", PngHeader(1, 2, 1, 0), 0, IMG_PNG, 1, 2, 1, 1, 0},
        {"png unknown colour type", "a.png", PngHeader(1, 2, 8, 5), IMG_ERROR, IMG_ERROR, 0, 0, 0, 0, 0},
        {"png first chunk not IHDR", "a.png",
         "\x89PNG\r\n\x1a\n" + ByteBuilder().U32BE(13).Str() + "IDAT" + PngHeader(1, 2, 8, 2).substr(16), IMG_ERROR,
         IMG_ERROR, 0, 0, 0, 0, 0},
        {"mng", "a.png", "\x8aMNG" + PngHeader(1, 2, 8, 2).substr(4), IMG_ERROR, IMG_ERROR, 0, 0, 0, 0, 0},
        {"png short", "a.png", PngHeader(1, 2, 8, 2).substr(0, 28), 0, IMG_PNG, 0, 0, 0, 0, 0},
        {"pcx 8 bits 3 planes", "a.pcx", PcxHeader(8, 3, 33, 44, 150), 0, IMG_PCX, 33, 44, 24, 1, 150},
        {"pcx 1 bit 0 planes", "a.pcx", PcxHeader(1, 0, 33, 44, 72), 0, IMG_PCX, 33, 44, 1, 1, 72},
        {"dcx first page", "a.dcx",
         ByteBuilder().U32LE(0x3ADE68B1).U32LE(12).U32LE(0).Str() + PcxHeader(8, 1, 5, 6, 96), 0, IMG_PCX, 5, 6, 8, 1,
         96},
        {"program", "photo.jpg", "MZ\x90\x00 a program", IMG_EXECUTABLE, IMG_ERROR, 0, 0, 0, 0, 0},
        {"program, lower case", "a.exe", "mz rest", IMG_EXECUTABLE, IMG_ERROR, 0, 0, 0, 0, 0},
        {"mpeg", "a.mpg", std::string("\0\0\0\x01\xBA", 5), 0, IMG_MPEG, 0, 0, 0, 0, 0},
        {"avi", "a.avi", "RIFF\x10\0\0\0AVI ", 0, IMG_AVI, 0, 0, 0, 0, 0},
        {"realmedia", "a.rm", ".RMF\0\0\0\x12", 0, IMG_RM, 0, 0, 0, 0, 0},
        {"asf", "a", "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 0, IMG_ASF, 0, 0, 0, 0, 0},
        {"empty data, page name", "index.html", "", 0, IMG_UNKNOWN, 0, 0, 0, 0, 0},
        {"empty data, picture name", "a.png", "", IMG_ERROR, IMG_ERROR, 0, 0, 0, 0, 0},
    };
}

TEST(ImageInfo, AnalyseHeaderReadsEveryKindOfHeader)
{
    ImageInfo info;
    for (const auto& c : HeaderCases())
    {
        // The same object is reused, as a transfer reuses it: nothing may leak from the previous file.
        info.fileSize = static_cast<std::uint32_t>(c.data.size());
        // The byte count passed is the whole case, so cut-short headers show what is read before
        // the data ends.
        const int result =
            info.AnalyseHeader(c.url, reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size());
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(info.type, c.type) << c.name;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
        EXPECT_EQ(info.bitsPerPixel, c.depth) << c.name;
        EXPECT_EQ(info.frames, c.frames) << c.name;
        EXPECT_EQ(info.dpi, c.dpi) << c.name;
        // storeName is filled only for a successful analysis of a known type, ends with that
        // type's stored extension, and is otherwise the empty string.
        const bool stored = c.result == 0 && c.type != IMG_UNKNOWN;
        EXPECT_EQ(IsStoredNameShape(info.storeName), stored) << c.name << ": " << info.storeName;
        if (stored)
            EXPECT_TRUE(std::string_view(info.storeName).ends_with(ImageInfo::StoredExtension(c.type))) << c.name;
        else
            EXPECT_STREQ(info.storeName, "") << c.name;
    }
}

TEST(ImageInfo, StoreNameIsTheDigestOfSizeTextAndBytes)
{
    struct Case
    {
        std::uint32_t fileSize;
        const char* storeName;
    };
    // Digests worked out independently: Base64(MD5("<size>GIF")), 22 characters.
    const Case cases[] = {
        {3, "1\\xwn8UHHFxw2A07GP7xEw.gif"},
        {0xFFFFFFFF, "L\\1xCR7p4pdedX+p87r3fg.gif"}, // the size is digested as a signed 32-bit value
        {102, "u\\MwUBbq1-7o9SrcJaJr+Q.gif"},        // "/" becomes "-"
    };
    for (const auto& c : cases)
    {
        ImageInfo info;
        info.fileSize = c.fileSize;
        // Only the three bytes and the file size vary the input, so each exact name fixes the
        // digest and how it is encoded.
        ASSERT_EQ(info.AnalyseHeader("x.gif", reinterpret_cast<const unsigned char*>("GIF"), 3), 0);
        EXPECT_STREQ(info.storeName, c.storeName);
    }
}

TEST(ImageInfo, SameSizeAndFirstBytesGiveTheSameName)
{
    std::string first = fixture::JpegHeader(1, 72, 100, 100) + std::string(9000, 'x');
    std::string second = first;
    second[8500] = 'y'; // beyond the analysed bytes
    ImageInfo a;
    ImageInfo b;
    a.fileSize = b.fileSize = 500000;
    ASSERT_EQ(a.AnalyseHeader("a.jpg", reinterpret_cast<const unsigned char*>(first.data()), first.size()), 0);
    // a is given all 9000-plus bytes and b only 8192, yet the names must match. Only the first
    // 8192 bytes count, and the differing URL names do not count at all.
    ASSERT_EQ(b.AnalyseHeader("b.jpeg", reinterpret_cast<const unsigned char*>(second.data()), 8192), 0);
    EXPECT_STREQ(a.storeName, b.storeName);

    // Byte 100 lies within the analysed bytes, so changing it must change the name.
    second[100] = 'y';
    ASSERT_EQ(b.AnalyseHeader("b.jpeg", reinterpret_cast<const unsigned char*>(second.data()), 8192), 0);
    EXPECT_STRNE(a.storeName, b.storeName);
    b.fileSize = 500001;
    // The same bytes with a size larger by one must also change the name.
    ASSERT_EQ(b.AnalyseHeader("a.jpg", reinterpret_cast<const unsigned char*>(first.data()), 8192), 0);
    EXPECT_STRNE(a.storeName, b.storeName);
}

TEST(ImageInfo, StoreNameAlwaysHasTheStoredShape)
{
    std::string data = fixture::Gif(1);
    ImageInfo info;
    for (std::uint32_t size = 0; size < 2000; ++size)
    {
        // Steps of 7919 spread the sizes from 0 up to 15,830,081. Every resulting name must have
        // the stored shape and be 26 characters, even with an empty URL.
        info.fileSize = size * 7919;
        ASSERT_EQ(info.AnalyseHeader("", reinterpret_cast<const unsigned char*>(data.data()), data.size()), 0);
        ASSERT_TRUE(IsStoredNameShape(info.storeName)) << info.storeName;
        ASSERT_EQ(std::string_view(info.storeName).size(), 26u);
    }
}
} // namespace
