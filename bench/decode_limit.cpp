// The floor under a thumbnail maker, for bench/thumbnails.sh: libjpeg-turbo decoding JPEGs at 1/8
// scale, zlib inflating the image data of PNGs, or libwebp decoding WebPs scaled to 180 pixels wide
// (twice a thumbnail's width), and nothing else.
//
//   decode_limit jpeg FILE...
//   decode_limit png FILE...
//   decode_limit webp FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <webp/decode.h>
#include <zlib.h>

#include <jpeglib.h>

namespace
{
// Opening at the end makes tellg give the file size. If the file can't be opened, tellg returns
// -1, std::max clamps it to 0, and the result is an empty string.
std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The test pictures are well formed; libjpeg's default error handler ends the program on a fault.
unsigned long DecodeJpegAtOneEighth(const std::string& bytes)
{
    // Both structs start zeroed, and the error manager is attached before jpeg_create_decompress,
    // as libjpeg requires.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    // The scale has to be set between jpeg_read_header and jpeg_start_decompress, which then works
    // out the reduced output size. A picture 1600 pixels wide, for example, decodes 200 pixels
    // wide.
    info.scale_num = 1;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    // One output row holds width times components bytes, for example 200 × 3 = 600 for a
    // three-component picture.
    std::vector<unsigned char> row(static_cast<std::size_t>(info.output_width) * info.output_components);
    unsigned long sum = 0;
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        // Only the first byte of each row is added; the sum just gives the decoded rows a use.
        sum += row[0];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return sum;
}

// Walks the chunks that follow the 8-byte signature. Each chunk is a 4-byte big-endian length, a
// 4-byte type, the data and a 4-byte checksum, so the next chunk starts 12 + length further on.
// The data of every IDAT chunk is joined into one zlib stream.
unsigned long InflatePngData(const std::string& bytes)
{
    std::string packed;
    // The walk stops once not even the 12 bytes around an empty chunk fit.
    for (std::size_t at = 8; at + 12 <= bytes.size();)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const std::size_t length = (std::size_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        if (std::memcmp(p + 4, "IDAT", 4) == 0)
            packed.append(bytes, at + 8, length);
        at += 12 + length;
    }
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    // A 1 MiB buffer is reused on every round; the inflated bytes are counted, not kept.
    std::vector<unsigned char> out(1 << 20);
    unsigned long total = 0;
    int status = Z_OK;
    // Any status other than Z_OK ends the loop, whether Z_STREAM_END or an error, and that last
    // round's output is still counted.
    while (status == Z_OK)
    {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        total += out.size() - z.avail_out;
    }
    inflateEnd(&z);
    return total;
}
unsigned long DecodeWebpScaled(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    WebPDecoderConfig config;
    // An unreadable header or a failed config init returns 0 without decoding.
    if (WebPInitDecoderConfig(&config) == 0 || WebPGetFeatures(data, bytes.size(), &config.input) != VP8_STATUS_OK)
        return 0;
    config.options.use_scaling = 1;
    config.options.scaled_width = 180;
    // The height keeps the aspect ratio: 1200×800 gives 180 × 800 / 1200 = 120. The inner max
    // guards against a zero width and the outer one keeps at least 1 row.
    config.options.scaled_height = std::max(1, 180 * config.input.height / std::max(config.input.width, 1));
    config.options.bypass_filtering = 1;
    config.output.colorspace = MODE_BGRA;
    unsigned long sum = 0;
    // Only the first byte of the BGRA output is taken, and only when the decode succeeds.
    if (WebPDecode(data, bytes.size(), &config) == VP8_STATUS_OK)
        sum = config.output.u.RGBA.rgba[0];
    // Runs whether or not WebPDecode succeeded.
    WebPFreeDecBuffer(&config.output);
    return sum;
}
} // namespace

int main(int argc, char** argv)
{
    // A kind with no file after it (fewer than 3 arguments) counts as no kind, so it falls through
    // to the usage message and exit status 2.
    const std::string kind = argc >= 3 ? argv[1] : "";
    unsigned long (*const decode)(const std::string&) = kind == "jpeg"   ? DecodeJpegAtOneEighth
                                                        : kind == "png"  ? InflatePngData
                                                        : kind == "webp" ? DecodeWebpScaled
                                                                         : nullptr;
    if (decode == nullptr)
    {
        std::fprintf(stderr, "usage: decode_limit jpeg|png|webp FILE...\n");
        return 2;
    }
    unsigned long sum = 0;
    // Each file is read whole and then decoded, and the per-file results are added up.
    for (int i = 2; i < argc; ++i)
        sum += decode(ReadFile(argv[i]));
    // Printed so that no work can be optimised away.
    std::printf("%lu\n", sum);
    return 0;
}
