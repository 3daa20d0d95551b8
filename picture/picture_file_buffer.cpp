/*
 * Reads a whole regular file into one reusable heap buffer and returns a span over it. The buffer
 * grows at least twofold when it must grow, and Trim drops it once it exceeds 64 MiB.
 */
#include "picture/picture_file_buffer.h"

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fd_io.h"
#include "platform/file_descriptor.h"

namespace fotorake
{

DecodeResult PictureFileBuffer::Read(const std::filesystem::path& file, std::span<const std::uint8_t>& bytes)
{
    // On every failure the caller gets an empty span.
    bytes = {};
    const FileDescriptor opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = opened.Get();
    if (fd < 0)
        return DecodeResult::Unreadable;
    struct stat status
    {
    };
    // Only regular files are read, so their size is known before anything is allocated.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return DecodeResult::Unreadable;
    if (static_cast<std::uint64_t>(status.st_size) > kMaxFileBytes)
        return DecodeResult::TooLarge;
    const auto wanted = static_cast<std::size_t>(status.st_size);
    try
    {
        // The null test covers the first call with an empty file, where `wanted` and `capacity_`
        // are both zero. Example: with capacity 10 MiB and a 12 MiB file, the buffer grows to 20
        // MiB.
        if (wanted > capacity_ || buffer_ == nullptr)
        {
            // Grown geometrically, so that a run of ever larger files does not allocate for each.
            const std::size_t grown = std::max({wanted, 2 * capacity_, std::size_t{1}});
            // The old buffer is freed and the capacity zeroed before the new allocation, so a
            // failed allocation leaves no stale capacity.
            buffer_.reset();
            capacity_ = 0;
            buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
            capacity_ = grown;
        }
    }
    catch (const std::bad_alloc&)
    {
        return DecodeResult::OutOfMemory;
    }
    // A file that shrank while being read ends early: what is there is decoded.
    const IoResult got = ReadFully(fd, buffer_.get(), wanted);
    if (got.end == IoEnd::Failed)
        return DecodeResult::Unreadable;
    bytes = {buffer_.get(), got.bytes};
    return DecodeResult::Ok;
}

void PictureFileBuffer::Trim()
{
    constexpr std::size_t kKeptBufferBytes = 64 << 20;
    if (capacity_ > kKeptBufferBytes)
    {
        buffer_.reset();
        capacity_ = 0;
    }
}

} // namespace fotorake
