/*
 * Opens one of the program's own files read-only and sorts the outcome into missing, open with its
 * size, or refused with a reason, judging the opened descriptor rather than the path.
 */
#include "platform/own_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace fotorake
{

namespace
{
OwnFileOpen Refused(std::string problem)
{
    OwnFileOpen opened;
    opened.status = OwnFileOpen::Status::Refused;
    opened.problem = std::move(problem);
    return opened;
}

std::string CannotRead(int number)
{
    return "it cannot be read: " + std::error_code(number, std::generic_category()).message();
}
} // namespace

OwnFileOpen OpenOwnFile(const std::filesystem::path& file)
{
    // O_NONBLOCK lets the open of a FIFO return at once; a regular file reads as it always does.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.IsOpen())
    {
        // A file that does not exist is no error: the default-built result already says Missing.
        if (errno == ENOENT)
            return {};
        // O_NOFOLLOW makes the open fail with ELOOP when the last path component is a symbolic
        // link.
        return Refused(errno == ELOOP ? "it is a symbolic link" : CannotRead(errno));
    }
    struct stat facts
    {
    };
    if (::fstat(fd.Get(), &facts) != 0)
        return Refused(CannotRead(errno));
    if (!S_ISREG(facts.st_mode))
        return Refused("it is not a regular file");
    OwnFileOpen opened;
    opened.status = OwnFileOpen::Status::Open;
    opened.fd = std::move(fd);
    opened.size = static_cast<std::uint64_t>(facts.st_size);
    return opened;
}

} // namespace fotorake
