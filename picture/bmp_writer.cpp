/*
 * Writes a BgraBitmap as an uncompressed 32-bit Windows bitmap. A 54-byte header is built in
 * memory, then the rows go from bottom to top through a DurableFile, which is opened, written and
 * committed in that order. Each row is copied into a scratch buffer, so its fourth byte can be set
 * without touching the caller's bitmap.
 */
#include "picture/bmp_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/durable_file.h"
#include "platform/little_endian.h"

namespace fotorake
{

namespace
{
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835; // 72 dots per inch

// Stores the value low byte first, the byte order of every header field.
void PutLe16(std::span<char> bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}
} // namespace

bool WriteBmpFile(const BgraBitmap& bitmap, const std::filesystem::path& file, WriteFaults* faults)
{
    if (bitmap.Empty())
        return false;
    // Stride is width * 4, so there is no row padding; 32-bit rows are always a multiple of 4
    // bytes.
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(bitmap.Stride()) * bitmap.Height();
    const std::uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + pixelBytes;
    // The file size field is 32 bits: 10000 by 10000 pixels makes 400,000,054 bytes, which fits,
    // but any total above 4,294,967,295 is refused.
    if (fileSize > std::numeric_limits<std::uint32_t>::max())
        return false;

    std::array<char, kFileHeaderSize + kInfoHeaderSize> header{};
    header[0] = 'B';
    header[1] = 'M';
    PutLe32(header, 2, static_cast<std::uint32_t>(fileSize));
    PutLe32(header, 10, kFileHeaderSize + kInfoHeaderSize);
    PutLe32(header, 14, kInfoHeaderSize);
    PutLe32(header, 18, static_cast<std::uint32_t>(bitmap.Width()));
    PutLe32(header, 22, static_cast<std::uint32_t>(bitmap.Height())); // positive: the last row comes first
    PutLe16(header, 26, 1);                                           // planes
    PutLe16(header, 28, 32);                                          // bits per pixel; compression 0
    PutLe32(header, 34, static_cast<std::uint32_t>(pixelBytes));
    PutLe32(header, 38, kPixelsPerMetre);
    PutLe32(header, 42, kPixelsPerMetre);

    DurableFile out(file, 0644, faults);
    if (!out.Open() || !out.Write(header.data(), header.size()))
        return false;
    std::vector<std::uint8_t> row(bitmap.Stride());
    for (int y = bitmap.Height() - 1; y >= 0; --y)
    {
        std::copy_n(bitmap.Row(y), row.size(), row.begin());
        for (std::size_t alpha = 3; alpha < row.size(); alpha += 4)
            row[alpha] = 255;
        if (!out.Write(row.data(), row.size()))
            return false;
    }
    return out.Commit();
}

} // namespace fotorake
