// Everything that touches zlib for the picture kit.
#include "picture/gzip_inflate.h"

#include <algorithm>
#include <zlib.h>

namespace fotorake
{

namespace
{
// Owns a zlib inflate state. open turns true only after inflateInit2 succeeds, so the destructor
// ends only a stream that was started; copying is barred so that it is ended once.
struct InflateStream
{
    z_stream stream{};
    bool open = false;

    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    InflateStream() = default;
    ~InflateStream()
    {
        if (open)
            inflateEnd(&stream);
    }
};
} // namespace

bool IsGzip(std::span<const std::uint8_t> data)
{
    return data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

InflateEnd InflateGzip(std::span<const std::uint8_t> data, std::size_t maxBytes, std::string& text)
{
    text.clear();
    InflateStream z;
    // 16 + 15: a gzip wrapper around a stream with the largest window.
    if (inflateInit2(&z.stream, 16 + MAX_WBITS) != Z_OK)
        return InflateEnd::Corrupt;
    z.open = true;
    z.stream.next_in = const_cast<Bytef*>(data.data());
    // Input beyond what a uInt can count is not offered to zlib.
    z.stream.avail_in = static_cast<uInt>(std::min<std::size_t>(data.size(), UINT32_MAX));
    constexpr std::size_t kStep = 64 * 1024;
    for (;;)
    {
        if (text.size() >= maxBytes)
            return InflateEnd::Limit;
        const std::size_t before = text.size();
        // Each round offers up to 64 KB and never goes past maxBytes; with maxBytes 100,000 the
        // second round offers 34,464 bytes.
        const std::size_t room = std::min(kStep, maxBytes - before);
        text.resize(before + room);
        z.stream.next_out = reinterpret_cast<Bytef*>(text.data() + before);
        z.stream.avail_out = static_cast<uInt>(room);
        const int status = inflate(&z.stream, Z_NO_FLUSH);
        // Shrinks text back to the bytes zlib actually wrote.
        text.resize(before + room - z.stream.avail_out);
        if (status == Z_STREAM_END)
            return InflateEnd::Complete;
        if (status == Z_BUF_ERROR && z.stream.avail_in == 0)
            return InflateEnd::InputEnds;
        if (status != Z_OK)
            return InflateEnd::Corrupt;
        // When every input byte is consumed while output room is left, the stream stopped short of
        // its end.
        if (z.stream.avail_in == 0 && z.stream.avail_out != 0)
            return InflateEnd::InputEnds;
    }
}

} // namespace fotorake
