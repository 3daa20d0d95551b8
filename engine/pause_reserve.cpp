#include "engine/pause_reserve.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace fotorake
{

PauseReserve::~PauseReserve()
{
    Release();
}

bool PauseReserve::Open(const std::filesystem::path& file)
{
    Release();
    fd_.Reset(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd_.IsOpen())
        return false;
    file_ = file;
    // A reserve a killed run left behind is taken over: its space counts as held.
    const off_t size = ::lseek(fd_.Get(), 0, SEEK_END);
    held_ = size > 0 ? static_cast<std::int64_t>(size) : 0;
    return true;
}

bool PauseReserve::Keep(std::int64_t bytes)
{
    if (!fd_.IsOpen())
        return false;
    if (bytes <= held_)
        return true;
    // Allocated blocks, not a sparse length: the space must really be taken from the disk.
    int error = 0;
    do
        error = ::posix_fallocate(fd_.Get(), 0, static_cast<off_t>(bytes));
    while (error == EINTR);
    if (error != 0)
        return false;
    held_ = bytes;
    return true;
}

void PauseReserve::Release()
{
    fd_.Reset();
    held_ = 0;
    if (!file_.empty())
    {
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
        file_.clear();
    }
}

} // namespace fotorake
