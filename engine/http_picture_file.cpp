#include "engine/http_picture_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HttpPictureFile::~HttpPictureFile()
{
    Close();
}

HttpPictureFile::OpenResult HttpPictureFile::Open(const std::filesystem::path& path, Mode mode)
{
    Close();
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode == Mode::CreateNew)
        flags |= O_EXCL;
    else if (mode == Mode::Replace)
        flags |= O_TRUNC;
    else
        flags |= O_APPEND;
    fd_ = open(path.c_str(), flags, 0644);
    if (fd_ >= 0)
        return OpenResult::Opened;
    if (errno == EEXIST)
        return OpenResult::AlreadyExists;
    return errno == ENOENT ? OpenResult::NoFolder : OpenResult::Failed;
}

long long HttpPictureFile::Size() const
{
    struct stat status
    {
    };
    return fd_ >= 0 && fstat(fd_, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

bool HttpPictureFile::Write(const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd_, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool HttpPictureFile::Truncate()
{
    return ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0;
}

void HttpPictureFile::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}
