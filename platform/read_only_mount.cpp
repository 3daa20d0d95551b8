/*
 * Asks statvfs whether the path's mount carries ST_RDONLY; a failed query counts as writable.
 */
#include "platform/read_only_mount.h"

#include <sys/statvfs.h>

namespace fotorake
{

bool OnReadOnlyFileSystem(const std::filesystem::path& path)
{
    struct statvfs facts
    {
    };
    return ::statvfs(path.c_str(), &facts) == 0 && (facts.f_flag & ST_RDONLY) != 0;
}

} // namespace fotorake
