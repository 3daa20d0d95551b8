#include "model/random_access_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RandomAccessFile::Open(const std::filesystem::path& file, Mode mode)
{
    Close();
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
    fd_ = ::open(file.c_str(), flags, 0644);
    return fd_ >= 0;
}

void RandomAccessFile::Close()
{
    if (fd_ >= 0)
    {
        ::close(fd_);
        fd_ = -1;
    }
}

std::optional<std::size_t> RandomAccessFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const
{
    auto* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t got = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool RandomAccessFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t written = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::optional<std::uint64_t> RandomAccessFile::Size() const
{
    struct stat status
    {
    };
    if (::fstat(fd_, &status) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

bool RandomAccessFile::Sync()
{
    return fd_ >= 0 && ::fdatasync(fd_) == 0;
}
