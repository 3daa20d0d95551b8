/*
 * Keeps thumbnails as length-prefixed blocks appended to one file behind an 11-byte header. Open
 * checks the magic and repairs a short header, Append writes a 4-byte length and the bytes at the
 * current end and returns that offset, and ReadBlock reads one block back by offset. Offset 0
 * never names a block, because blocks start at the end of the header, so Append uses 0 for
 * failure.
 */
#include "model/thumbnail_store.h"

#include <cstring>
#include <limits>

namespace fotorake
{

std::string_view ThumbnailStore::Header()
{
    // The seven magic characters followed by four zero bytes for the reserved count.
    static constexpr char kHeader[kHeaderSize] = {'T', 'N', 'D', '0', '1', '1', '0', 0, 0, 0, 0};
    return {kHeader, sizeof kHeader};
}

bool ThumbnailStore::WriteHeader()
{
    const std::string_view header = Header();
    // A failed header write closes the file, so no store stays open without a whole header.
    if (!file_.WriteAt(0, header.data(), header.size()) || !file_.Sync())
    {
        file_.Close();
        return false;
    }
    return true;
}

bool ThumbnailStore::Create(const std::filesystem::path& file)
{
    if (!file_.Open(file, RandomAccessFile::Mode::CreateEmpty))
        return false;
    return WriteHeader();
}

bool ThumbnailStore::Open(const std::filesystem::path& file)
{
    if (!file_.Open(file, RandomAccessFile::Mode::ReadWrite))
        return Create(file);
    char magic[kMagic.size()];
    const auto got = file_.ReadAt(0, magic, sizeof magic);
    const auto size = file_.Size();
    if (!got || !size)
    {
        file_.Close();
        return false;
    }
    // When fewer than seven bytes could be read, the magic test is skipped: such a file is shorter
    // than the header and is rewritten below.
    if (*got == sizeof magic && std::string_view(magic, sizeof magic) != kMagic)
    {
        file_.Close(); // someone else's file: leave it alone
        return false;
    }
    // An empty or truncated header is written again; blocks can only follow a whole one.
    if (*size < static_cast<std::uint64_t>(kHeaderSize))
        return WriteHeader();
    return true;
}

std::int32_t ThumbnailStore::Append(std::span<const std::uint8_t> stream)
{
    if (!file_.IsOpen() || stream.empty() || stream.size() > kMaxBlockBytes)
        return 0;
    const auto end = file_.Size();
    // Offsets are stored as signed 32-bit numbers; a store cannot grow past them.
    if (!end || *end + 4 + stream.size() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    std::vector<std::uint8_t> block(4 + stream.size());
    const auto length = static_cast<std::uint32_t>(stream.size());
    // The length is copied in host byte order.
    std::memcpy(block.data(), &length, 4);
    std::memcpy(block.data() + 4, stream.data(), stream.size());
    if (!file_.WriteAt(*end, block.data(), block.size()))
        return 0;
    // The old end is where the block now begins.
    return static_cast<std::int32_t>(*end);
}

bool ThumbnailStore::ReadBlock(std::int32_t offset, std::vector<std::uint8_t>& stream) const
{
    stream.clear();
    if (!file_.IsOpen() || offset < kHeaderSize)
        return false;
    std::uint32_t length = 0;
    const auto got = file_.ReadAt(static_cast<std::uint64_t>(offset), &length, 4);
    // A length of 0 or above kMaxBlockBytes is refused before any buffer is sized.
    if (!got || *got != 4 || length == 0 || length > kMaxBlockBytes)
        return false;
    stream.resize(length);
    const auto read = file_.ReadAt(static_cast<std::uint64_t>(offset) + 4, stream.data(), length);
    if (!read || *read != length)
    {
        // Cleared so that a short read leaves no partial block behind.
        stream.clear();
        return false;
    }
    return true;
}

} // namespace fotorake
