#include "platform/durable_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

DurableFile::DurableFile(std::filesystem::path target, mode_t mode, WriteFaults* faults)
    : target_(std::move(target)), mode_(mode), faults_(faults)
{
}

DurableFile::~DurableFile()
{
    Abandon();
}

bool DurableFile::Open()
{
    Abandon();
    std::string pattern = target_.string() + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0)
        return false;
    temporary_ = name.data();
    failed_ = false;
    writes_ = 0;
    if (::fchmod(fd_, mode_) != 0)
    {
        Abandon();
        return false;
    }
    return true;
}

bool DurableFile::Write(const void* data, std::size_t size)
{
    if (fd_ < 0 || failed_)
        return false;
    ++writes_;
    if (faults_ != nullptr && faults_->FailWrite(writes_))
    {
        failed_ = true;
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            failed_ = true;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool DurableFile::Commit()
{
    if (fd_ < 0 || failed_)
    {
        Abandon();
        return false;
    }
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed || !RenameDurably(temporary_, target_))
    {
        Abandon();
        return false;
    }
    temporary_.clear();
    return true;
}

void DurableFile::Abandon()
{
    if (fd_ >= 0)
    {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty())
    {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool WriteFileDurably(const std::filesystem::path& target, std::string_view bytes, mode_t mode, WriteFaults* faults)
{
    DurableFile file(target, mode, faults);
    return file.Open() && file.Write(bytes) && file.Commit();
}

bool RenameDurably(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    // The rename itself must reach the disk, or a crash could bring the old file back.
    const auto folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
