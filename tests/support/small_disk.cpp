#include "tests/support/small_disk.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace fotorake
{

SmallDisk::SmallDisk(std::filesystem::path where, const std::string& size) : where_(std::move(where))
{
    std::filesystem::create_directories(where_);
    if (geteuid() != 0)
        reason_ = "needs root to mount a small file system";
    else if (::mount("tmpfs", where_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
        reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    else
        mounted_ = true;
}

SmallDisk::~SmallDisk()
{
    // Detached, so that a file a failed test left open does not keep the mount.
    if (mounted_)
        ::umount2(where_.c_str(), MNT_DETACH);
}

} // namespace fotorake
