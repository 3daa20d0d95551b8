/*
 * Builds a corpus of damaged and hostile picture files, each with a name, its bytes and, where one
 * is fixed, the DecodeResult it must give. Valid pictures of each format are cut at several
 * lengths, headers claim sizes far too large to allocate, plausible files contain contradictions,
 * and random bytes stand alone or follow real format signatures. Entries with std::nullopt fix no
 * result.
 */
#include "tests/picture/broken_pictures.h"

#include "tests/picture/header_fixtures.h"
#include "tests/picture/web_header_fixtures.h"
#include "tests/support/byte_builder.h"
#include "tests/support/test_pictures.h"

namespace fotorake
{

namespace
{
// A linear congruential generator; each byte is the top byte of the next state, so a seed always
// yields the same bytes.
std::string RandomBytes(std::size_t count, std::uint32_t seed)
{
    std::string bytes(count, '\0');
    for (auto& byte : bytes)
    {
        seed = seed * 1664525 + 1013904223;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

void AddTruncations(std::vector<BrokenPicture>& corpus, const std::string& name, const std::string& bytes)
{
    // Cuts inside the signature, inside early headers, at the middle and one byte short of the
    // end; for a 200-byte file that is 1, 8, 30, 130, 100 and 199.
    for (const std::size_t cut :
         {std::size_t{1}, std::size_t{8}, std::size_t{30}, std::size_t{130}, bytes.size() / 2, bytes.size() - 1})
    {
        // Skips cuts that would not shorten the file, such as 130 for a 100-byte picture.
        if (cut < bytes.size())
            corpus.push_back({name + " cut at " + std::to_string(cut), bytes.substr(0, cut), std::nullopt});
    }
}
} // namespace

std::vector<BrokenPicture> BrokenPictures()
{
    // A start-of-scan segment for three components, so that a JPEG header is complete.
    const std::string kScanHeader("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
    std::vector<BrokenPicture> corpus;
    const std::pair<std::string, std::string> wholes[] = {
        {"png", MakePng(40, 30, 6, 8).bytes},
        {"png interlaced", MakePng(40, 30, 3, 4, true).bytes},
        {"jpeg", MakeJpeg(64, 48).bytes},
        {"jpeg progressive", MakeJpeg(64, 48, {JpegColour::Rgb, true}).bytes},
        {"jpeg cmyk", MakeJpeg(32, 16, {JpegColour::Cmyk}).bytes},
        {"gif", MakeGif(40, 30, {.frames = 2}).bytes},
        {"tiff", MakeTiff(40, 30, {.compressed = true}).bytes},
        {"tiff tiled", MakeTiff(40, 30, {.bigEndian = true, .tiled = true}).bytes},
        {"bmp", MakeBmp(40, 30).bytes},
        {"bmp rle8", MakeBmp(40, 30, {.bits = 8, .runLength = true}).bytes},
        {"bmp rle4", MakeBmp(40, 30, {.bits = 4, .runLength = true}).bytes},
        {"pcx 8", MakePcx(40, 30, 8, 1).bytes},
        {"pcx 24", MakePcx(40, 30, 8, 3).bytes},
        {"webp lossy", MakeWebp(40, 30).bytes},
        {"webp lossless", MakeWebp(40, 30, {.lossless = true, .alpha = true}).bytes},
        {"webp animated", MakeAnimatedWebp({{GradientBitmap(40, 30), 100}, {GradientBitmap(40, 30, true), 100}}, 0)},
        {"avif", MakeAvif(40, 30, true).bytes},
        {"avif sequence", MakeAvifSequence({{GradientBitmap(40, 30), 100}, {GradientBitmap(40, 30, true), 100}})},
        {"apng", MakeApng(40, 30, {{GradientBitmap(40, 30), 100}, {GradientBitmap(20, 10, true), 100, 5, 5}}, 0)},
        {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\"><circle r=\"9\"/></svg>"},
        {"svgz", fixture::Gzip("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">" +
                               std::string(300, ' ') + "<circle r=\"9\"/></svg>")},
    };
    for (const auto& [name, bytes] : wholes)
        AddTruncations(corpus, name, bytes);

    // Headers that claim absurd sizes must be refused before any pixel memory is taken.
    corpus.push_back({"png 100000 x 100000", MakePngClaiming(100000, 100000), DecodeResult::TooLarge});
    corpus.push_back({"png 2^31 wide", MakePngClaiming(0x7FFFFFFF, 1), std::nullopt});
    corpus.push_back({"jpeg 65000 x 65000", fixture::JpegHeader(1, 72, 65000, 65000) + kScanHeader + "\xFF\xD9",
                      DecodeResult::TooLarge});
    // Bytes 6 to 9 of a GIF hold the screen width and height, each set here to 65535.
    corpus.push_back({"gif 65535 x 65535", fixture::Gif(1).replace(6, 4, "\xFF\xFF\xFF\xFF"), DecodeResult::TooLarge});
    corpus.push_back({"bmp 50000 x 50000", fixture::BmpInfoHeader(50000, 50000, 24, 0), DecodeResult::TooLarge});
    // A height of INT32_MIN, whose negation does not fit an int32, must give Corrupt rather than
    // TooLarge.
    corpus.push_back({"bmp -2^31 high", fixture::BmpInfoHeader(10, INT32_MIN, 24, 0), DecodeResult::Corrupt});
    corpus.push_back({"tiff 100000 x 100000",
                      fixture::Tiff(false, {{256, 4, 1, 100000},
                                            {257, 4, 1, 100000},
                                            {258, 3, 1, 8},
                                            {262, 3, 1, 1},
                                            {273, 4, 1, 8},
                                            {278, 4, 1, 100000},
                                            {279, 4, 1, 10}}),
                      DecodeResult::TooLarge});
    corpus.push_back({"webp 16384 x 16384",
                      fixture::Webp(fixture::VP8X(16384, 16384, 0) + fixture::RiffChunk("VP8 ", "x")),
                      DecodeResult::TooLarge});
    corpus.push_back(
        {"avif 100000 x 100000", fixture::Avif({.width = 100000, .height = 100000}), DecodeResult::TooLarge});
    corpus.push_back({"svg 100000 x 100000",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"/>",
                      DecodeResult::TooLarge});
    corpus.push_back({"pcx 60000 x 60000", fixture::PcxHeader(8, 1, 60000, 60000, 72), DecodeResult::TooLarge});

    // Contradictions inside otherwise plausible files.
    std::string bmp = MakeBmp(8, 8).bytes;
    // Bytes 10 to 13 of a BMP file header hold the offset of the pixel data, set here far past the
    // file's end.
    corpus.push_back(
        {"bmp pixels beyond the end", ByteBuilder().Bytes(bmp).PutU32LE(10, 1 << 30).Str(), DecodeResult::Corrupt});
    // Offset 28 holds the bit count, set to 7, a depth BMP does not define.
    corpus.push_back({"bmp 7 bits", ByteBuilder().Bytes(bmp).PutU32LE(28, 7).Str(), DecodeResult::Unsupported});
    std::string rle = MakeBmp(8, 8, {.bits = 8, .runLength = true}).bytes;
    std::string deltas;
    for (int i = 0; i < 2000; ++i)
        deltas += std::string("\0\x02\xFF\0", 4); // 255 pixels to the right, again and again
    // Keeps the 14-byte file header, 40-byte info header and 1024-byte palette, then 2000 delta
    // escapes each moving 255 pixels right, far past an 8-pixel row; decoding must still succeed.
    corpus.push_back({"bmp rle runaway deltas", rle.substr(0, 14 + 40 + 1024) + deltas, DecodeResult::Ok});
    // Keeps the first 66 header bytes, sets bytes per line at offset 66 to 2, below the width of
    // 40, and pads the header to 128 bytes.
    corpus.push_back({"pcx line shorter than its width",
                      ByteBuilder().Bytes(MakePcx(40, 3, 8, 3).bytes.substr(0, 66)).U16LE(2).Zeros(60).Str(),
                      DecodeResult::Corrupt});
    // The screen and image descriptor flags are 0, so neither a global nor a local colour table
    // exists for the pixel data that follows.
    corpus.push_back({"gif without colours",
                      "GIF89a" + ByteBuilder().U16LE(2).U16LE(2).U8(0).U8(0).U8(0).Str() +
                          ByteBuilder().U8(0x2C).Zeros(4).U16LE(2).U16LE(2).U8(0).Str() + "\x02\x02\x44\x01\x00\x3B",
                      DecodeResult::Corrupt});
    // A first page offset of 999999 in a file of 208 bytes.
    corpus.push_back({"dcx page offset beyond the end", ByteBuilder().U32LE(0x3ADE68B1).U32LE(999999).Zeros(200).Str(),
                      DecodeResult::Corrupt});

    // Nothing a decoder knows.
    corpus.push_back({"zero bytes", "", DecodeResult::Unsupported});
    corpus.push_back({"html", "<html><body>Not found</body></html>", DecodeResult::Unsupported});
    // Four fixed seeds give four repeatable blocks of 1000 random bytes.
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
        corpus.push_back({"random " + std::to_string(seed), RandomBytes(1000, seed), std::nullopt});
    for (const std::string signature : {"\xFF\xD8\xFF", "\x89PNG\r\n\x1a\n", "GIF89a", "II*", "MM", "BM", "\x0A\x05"})
    {
        std::string bytes = signature;
        // Each TIFF byte-order mark is completed to four bytes with the version 42 ('*') in its
        // own byte order.
        if (signature == "II*" || signature == "MM")
            bytes = signature == "MM" ? std::string("MM\0*", 4) : std::string("II*\0", 4);
        // The name uses the corpus size at that moment, so each name is unique.
        corpus.push_back(
            {"random after signature " + std::to_string(corpus.size()), bytes + RandomBytes(600, 99), std::nullopt});
    }
    using namespace std::string_literals;
    // These signatures hold NUL bytes, so they are built with the s suffix; a plain literal
    // converted to std::string would stop at the first NUL.
    for (const std::string& signature : {"RIFF\xFF\xFF\0\0WEBPVP8X"s, "\0\0\0\x14"s + "ftypavif"s, "\x1F\x8B"s})
        corpus.push_back(
            {"random after signature " + std::to_string(corpus.size()), signature + RandomBytes(600, 7), std::nullopt});
    return corpus;
}

} // namespace fotorake
