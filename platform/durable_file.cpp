/*
 * Replaces a file by writing to a temporary file beside it and renaming that over the target. A
 * DurableFile goes through Open, any number of Write calls, then Commit. A failed write sets
 * failed_, after which further writes and Commit refuse. Abandon closes the descriptor and unlinks
 * the temporary file; Open and the destructor both call it.
 */
#include "platform/durable_file.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/fd_io.h"

namespace fotorake
{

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
    // mkstemp replaces the six X's in place and creates the file exclusively, so it needs a
    // writable NUL-terminated copy: "a.prf" becomes "a.prf.tmp-" followed by six unique
    // characters.
    std::string pattern = target_.string() + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_.Reset(::mkstemp(name.data()));
    if (!fd_.IsOpen())
        return false;
    // The name is recorded only once the file exists, so Abandon never unlinks a name this object
    // did not create.
    temporary_ = name.data();
    failed_ = false;
    writes_ = 0;
    // mkstemp creates the file with mode 0600; fchmod gives it the requested mode before any
    // content is written.
    if (::fchmod(fd_.Get(), mode_) != 0)
    {
        Abandon();
        return false;
    }
    return true;
}

bool DurableFile::Write(const void* data, std::size_t size)
{
    if (!fd_.IsOpen() || failed_)
        return false;
    // Counting every attempt, including ones that fail, numbers writes from 1 for WriteFaults.
    ++writes_;
    if (faults_ != nullptr && faults_->FailWrite(writes_))
    {
        failed_ = true;
        return false;
    }
    if (!WriteFully(fd_.Get(), data, size))
        failed_ = true;
    return !failed_;
}

bool DurableFile::Commit()
{
    if (!fd_.IsOpen() || failed_)
    {
        Abandon();
        return false;
    }
    // fsync comes before the rename so the name never points at data that is not yet on disk. The
    // result of close is checked because close can report a write error.
    const bool synced = ::fsync(fd_.Get()) == 0;
    const bool closed = fd_.Close();
    if (!synced || !closed || !RenameDurably(temporary_, target_))
    {
        Abandon();
        return false;
    }
    // Cleared so that the destructor's Abandon unlinks nothing under the old temporary name.
    temporary_.clear();
    return true;
}

void DurableFile::Abandon()
{
    fd_.Reset();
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
    // When the folder cannot be opened or flushed, the rename has still happened, so true is
    // returned.
    if (const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.IsOpen())
        ::fsync(dir.Get());
    return true;
}

} // namespace fotorake
