/*
 * Wraps one POSIX descriptor opened write-only with the flags of the chosen mode; Open closes any
 * earlier file first, and the destructor closes it.
 */
#include "engine/http_picture_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fd_io.h"

namespace fotorake
{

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
    fd_.Reset(open(path.c_str(), flags, 0644));
    if (fd_.IsOpen())
        return OpenResult::Opened;
    // EEXIST arises only with O_EXCL, that is CreateNew; ENOENT is taken as a missing folder.
    if (errno == EEXIST)
        return OpenResult::AlreadyExists;
    return errno == ENOENT ? OpenResult::NoFolder : OpenResult::Failed;
}

long long HttpPictureFile::Size() const
{
    struct stat status
    {
    };
    return fd_.IsOpen() && fstat(fd_.Get(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

bool HttpPictureFile::Write(const char* data, std::size_t size)
{
    return WriteFully(fd_.Get(), data, size);
}

bool HttpPictureFile::Truncate()
{
    // The seek back matters for a file not opened with O_APPEND, whose offset would otherwise stay
    // past the new end.
    return ftruncate(fd_.Get(), 0) == 0 && lseek(fd_.Get(), 0, SEEK_SET) == 0;
}

void HttpPictureFile::Close()
{
    fd_.Reset();
}

} // namespace fotorake
