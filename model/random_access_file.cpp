/*
 * Wraps one descriptor with reads and writes at explicit offsets through the fd_io helpers. Open
 * closes any earlier file first, so one object holds at most one file.
 */
#include "model/random_access_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fd_io.h"

namespace fotorake
{

bool RandomAccessFile::Open(const std::filesystem::path& file, Mode mode)
{
    Close();
    // O_CLOEXEC keeps the descriptor out of child processes started later.
    int flags = O_CLOEXEC;
    switch (mode)
    {
    case Mode::ReadOnly:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::CreateEmpty:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    // The 0644 permissions apply only when O_CREAT makes a new file.
    fd_.Reset(::open(file.c_str(), flags, 0644));
    return fd_.IsOpen();
}

void RandomAccessFile::Close()
{
    fd_.Reset();
}

std::optional<std::size_t> RandomAccessFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const
{
    const IoResult got = ReadFullyAt(fd_.Get(), offset, data, size);
    // A short count passes through as the end of the file; only a failure becomes nullopt.
    if (got.end == IoEnd::Failed)
        return std::nullopt;
    return got.bytes;
}

bool RandomAccessFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    return WriteFullyAt(fd_.Get(), offset, data, size);
}

std::optional<std::uint64_t> RandomAccessFile::Size() const
{
    struct stat status
    {
    };
    if (::fstat(fd_.Get(), &status) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

bool RandomAccessFile::Sync()
{
    // A closed file returns false without calling fdatasync.
    return fd_.IsOpen() && ::fdatasync(fd_.Get()) == 0;
}

} // namespace fotorake
