#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

#include "tests/support/byte_builder.h"

namespace fotorake
{

// Hand-made headers of WebP, AVIF and animated PNG files, byte by byte from their layouts.
namespace fixture
{
// A RIFF chunk: four-character type, little-endian size, data padded to an even length.
inline std::string RiffChunk(const std::string& type, const std::string& data)
{
    ByteBuilder b;
    b.Bytes(type).U32LE(static_cast<std::uint32_t>(data.size())).Bytes(data);
    if (data.size() % 2 != 0)
        b.U8(0);
    return b.Str();
}

inline std::string Webp(const std::string& chunks)
{
    return ByteBuilder().Bytes("RIFF").U32LE(static_cast<std::uint32_t>(4 + chunks.size())).Bytes("WEBP").Str() +
           chunks;
}

inline std::string WebpLossy(int width, int height)
{
    // Frame tag of a key frame, start code, sizes with no scaling bits, then a scrap of data.
    const std::string frame =
        ByteBuilder().U8(0x10).U8(0x02).U8(0x00).U8(0x9D).U8(0x01).U8(0x2A).U16LE(width).U16LE(height).Zeros(8).Str();
    return Webp(RiffChunk("VP8 ", frame));
}

inline std::string WebpLossless(int width, int height, bool alpha)
{
    const std::uint32_t bits =
        static_cast<std::uint32_t>(width - 1) | static_cast<std::uint32_t>(height - 1) << 14 | (alpha ? 1u << 28 : 0u);
    return Webp(RiffChunk("VP8L", ByteBuilder().U8(0x2F).U32LE(bits).Zeros(4).Str()));
}

inline std::string VP8X(int width, int height, std::uint8_t flags)
{
    ByteBuilder b;
    b.U8(flags).Zeros(3);
    b.U8(width - 1).U8((width - 1) >> 8).U8((width - 1) >> 16);
    b.U8(height - 1).U8((height - 1) >> 8).U8((height - 1) >> 16);
    return RiffChunk("VP8X", b.Str());
}

// An animated WebP (animation and alpha flags) with the given frames and loop count.
inline std::string WebpAnimated(int width, int height, int frames, int loops)
{
    std::string chunks = VP8X(width, height, 0x12);
    chunks += RiffChunk("ANIM", ByteBuilder().U32LE(0xFFFFFFFF).U16LE(loops).Str());
    for (int i = 0; i < frames; ++i)
        chunks += RiffChunk("ANMF", ByteBuilder().Zeros(16).Bytes("frame data").Str());
    return Webp(chunks);
}

// An ISO media box.
inline std::string Box(const std::string& type, const std::string& contents)
{
    return ByteBuilder().U32BE(static_cast<std::uint32_t>(8 + contents.size())).Bytes(type).Bytes(contents).Str();
}

inline std::string FullBox(const std::string& type, const std::string& contents, int version = 0, int flags = 0)
{
    return Box(type, ByteBuilder().U8(version).U8(flags >> 16).U8(flags >> 8).U8(flags).Str() + contents);
}

inline std::string Ftyp(const std::string& major, const std::vector<std::string>& compatible)
{
    ByteBuilder b;
    b.Bytes(major).U32BE(0);
    for (const auto& brand : compatible)
        b.Bytes(brand);
    return Box("ftyp", b.Str());
}

struct AvifItem
{
    std::uint32_t width;
    std::uint32_t height;
    int bits = 8;
    int channels = 3;
    bool alpha = false;       // an alpha item beside the colour item
    bool quarterTurn = false; // an irot of 90 degrees on the colour item
};

// The meta box of an AVIF: item 1 the colour picture (primary), item 2 its alpha plane when asked,
// and any further boxes after the properties.
// A decoy extent of 7 x 7 belongs to the alpha item, listed first, so a reader must follow the
// associations.
inline std::string AvifMeta(const AvifItem& item, const std::string& moreBoxes = {})
{
    std::string ipco;
    ipco += FullBox("ispe", ByteBuilder().U32BE(7).U32BE(7).Str());                    // 1: the alpha item's
    ipco += FullBox("ispe", ByteBuilder().U32BE(item.width).U32BE(item.height).Str()); // 2
    ByteBuilder pixi;
    pixi.U8(item.channels);
    for (int c = 0; c < item.channels; ++c)
        pixi.U8(item.bits);
    ipco += FullBox("pixi", pixi.Str());                                                        // 3
    ipco += Box("irot", ByteBuilder().U8(1).Str());                                             // 4
    ipco += FullBox("auxC", std::string("urn:mpeg:mpegB:cicp:systems:auxiliary:alpha") + '\0'); // 5
    ipco += FullBox("pixi", ByteBuilder().U8(1).U8(item.bits).Str());                           // 6: the alpha item's

    ByteBuilder ipma;
    ipma.U32BE(item.alpha ? 2 : 1);
    ipma.U16BE(1).U8(item.quarterTurn ? 3 : 2).U8(0x80 | 2).U8(3);
    if (item.quarterTurn)
        ipma.U8(0x80 | 4);
    if (item.alpha)
        ipma.U16BE(2).U8(3).U8(0x80 | 1).U8(6).U8(0x80 | 5);
    const std::string iprp = Box("iprp", Box("ipco", ipco) + FullBox("ipma", ipma.Str()));
    const std::string hdlr = FullBox("hdlr", ByteBuilder().U32BE(0).Bytes("pict").Zeros(13).Str());
    const std::string pitm = FullBox("pitm", ByteBuilder().U16BE(1).Str());
    return FullBox("meta", hdlr + pitm + iprp + moreBoxes);
}

inline std::string Avif(const AvifItem& item)
{
    return Ftyp("avif", {"mif1", "avif", "miaf"}) + AvifMeta(item) + Box("mdat", "coded picture");
}

// An image sequence with a track of the given number of samples.
inline std::string AvifSequence(const AvifItem& item, std::uint32_t samples, bool withMeta = true)
{
    ByteBuilder tkhd;
    tkhd.U32BE(0).U32BE(0).U32BE(1).U32BE(0).U32BE(100).Zeros(8).Zeros(8).Zeros(36);
    tkhd.U32BE(item.width << 16).U32BE(item.height << 16);
    const std::string stsz = FullBox("stsz", ByteBuilder().U32BE(0).U32BE(samples).Zeros(4 * samples).Str());
    const std::string trak = Box("trak", FullBox("tkhd", tkhd.Str()) + Box("mdia", Box("minf", Box("stbl", stsz))));
    return Ftyp("avis", {"avif", "avis", "msf1", "mif1"}) + (withMeta ? AvifMeta(item) : "") + Box("moov", trak) +
           Box("mdat", "coded frames");
}

// A PNG chunk with a checksum of zeros: the header readers do not check it.
inline std::string PngChunk(const std::string& type, const std::string& data)
{
    return ByteBuilder().U32BE(static_cast<std::uint32_t>(data.size())).Bytes(type).Bytes(data).U32BE(0).Str();
}

// A PNG of 8-bit RGBA with an animation control chunk before or after its image data.
inline std::string Apng(std::uint32_t width, std::uint32_t height, std::uint32_t frames, std::uint32_t plays,
                        bool controlFirst = true)
{
    const std::string ihdr = ByteBuilder().U32BE(width).U32BE(height).U8(8).U8(6).U8(0).U8(0).U8(0).Str();
    const std::string actl = PngChunk("acTL", ByteBuilder().U32BE(frames).U32BE(plays).Str());
    const std::string idat = PngChunk("IDAT", "compressed");
    return std::string("\x89PNG\r\n\x1a\n") + PngChunk("IHDR", ihdr) + PngChunk("tEXt", "Comment") +
           (controlFirst ? actl + idat : idat + actl) + PngChunk("IEND", "");
}
// A gzip stream of the text, as .svgz files are.
inline std::string Gzip(const std::string& text)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(text.size() + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

} // namespace fixture

} // namespace fotorake
