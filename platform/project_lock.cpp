#include "platform/project_lock.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace fotorake
{

namespace
{
// The process id written in the lock file; 0 when there is none.
pid_t ReadHolder(int fd)
{
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    pid_t pid = 0;
    if (got > 0)
        std::from_chars(text, text + got, pid);
    return pid;
}

std::string ProcessName(pid_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}
} // namespace

ProjectLock::Result ProjectLock::Acquire(const std::filesystem::path& pictureFolder)
{
    const std::filesystem::path path = pictureFolder / kFileName;
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        error_ = std::strerror(errno);
        return Result::Failed;
    }
    file_.emplace(fd);
    int locked = -1;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0)
    {
        const int lockError = errno;
        if (lockError == EWOULDBLOCK)
        {
            holderPid_ = ReadHolder(fd);
            holderName_ = holderPid_ > 0 ? ProcessName(holderPid_) : std::string();
        }
        else
        {
            error_ = std::strerror(lockError);
        }
        file_.reset();
        return lockError == EWOULDBLOCK ? Result::Held : Result::Failed;
    }
    // The holder's id is only a courtesy to whoever finds the project locked: failing to write it does
    // not weaken the lock.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return Result::Acquired;
}

} // namespace fotorake
