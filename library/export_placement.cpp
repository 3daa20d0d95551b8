/*
 * Writes export files into a folder under a temporary name, then gives them their final name
 * without replacing an existing file. TemporaryExportFile holds one temporary file at a time:
 * CopyFrom or Write creates it, fills it and flushes it to disk, and PlaceAs renames it. Until
 * then, creating another one or destroying the object unlinks it. LinkWithoutReplacing gives an
 * existing file a second name instead of copying it.
 */
#include "library/export_placement.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/fd_io.h"
#include "platform/file_descriptor.h"

namespace fotorake
{

namespace
{
constexpr std::size_t kCopyBlock = 1 << 20;

// Gives `from` the name `to` unless something has it. Where the file system cannot rename without
// replacing, a hard link does the same test atomically; only where it has neither (some network file
// systems) is the test a separate look, which is the best such a file system allows.
Placement RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Placement::Placed;
    if (errno == EEXIST)
        return Placement::NameTaken;
    // These errors mean the call itself is unsupported here, so the hard-link route is tried; any
    // other error is a real failure.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Placement::Failed;
    if (::link(from.c_str(), to.c_str()) == 0)
    {
        ::unlink(from.c_str());
        return Placement::Placed;
    }
    if (errno == EEXIST)
        return Placement::NameTaken;
    if (errno != EPERM && errno != ENOTSUP)
        return Placement::Failed;
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ignored)))
        return Placement::NameTaken;
    return std::rename(from.c_str(), to.c_str()) == 0 ? Placement::Placed : Placement::Failed;
}

bool FlushAndClose(FileDescriptor& fd)
{
    return ::fsync(fd.Get()) == 0 && fd.Close();
}
} // namespace

TemporaryExportFile::~TemporaryExportFile()
{
    Remove();
}

void TemporaryExportFile::Remove()
{
    if (path_)
        ::unlink(path_->c_str());
    path_.reset();
}

int TemporaryExportFile::Create(const std::filesystem::path& folder)
{
    Remove();
    std::string name = (folder / ".fotorake-export-XXXXXX").string();
    // mkostemp fills in the six X characters with a unique suffix and creates the file
    // exclusively, so an existing name is never reused.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        path_ = name;
    return fd;
}

Placement TemporaryExportFile::CopyFrom(const std::filesystem::path& from, const std::filesystem::path& folder,
                                        const std::function<bool()>& cancelled)
{
    const FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.IsOpen())
        return Placement::Failed;
    FileDescriptor target(Create(folder));
    if (!target.IsOpen())
        return Placement::Failed;
    std::vector<char> block(kCopyBlock);
    for (;;)
    {
        // Cancel is checked before each block of up to 1 MiB, and a cancelled copy unlinks its
        // partial file.
        if (cancelled && cancelled())
        {
            Remove();
            return Placement::Cancelled;
        }
        const IoResult read = ReadFully(source.Get(), block.data(), block.size());
        if (read.end == IoEnd::Failed || !WriteFully(target.Get(), block.data(), read.bytes))
        {
            // errno is saved around Remove so that the reason from the failed read or write
            // survives the unlink.
            const int reason = errno;
            Remove();
            errno = reason;
            return Placement::Failed;
        }
        // The last, possibly short, block has already been written when the end of input stops the
        // loop.
        if (read.end == IoEnd::EndOfInput)
            break;
    }
    // The data is fsynced before a rename can make the file visible under its final name.
    if (!FlushAndClose(target))
    {
        const int reason = errno;
        Remove();
        errno = reason;
        return Placement::Failed;
    }
    return Placement::Placed;
}

Placement TemporaryExportFile::Write(std::string_view bytes, const std::filesystem::path& folder)
{
    FileDescriptor target(Create(folder));
    if (!target.IsOpen())
        return Placement::Failed;
    if (!WriteFully(target.Get(), bytes) || !FlushAndClose(target))
    {
        const int reason = errno;
        Remove();
        errno = reason;
        return Placement::Failed;
    }
    return Placement::Placed;
}

Placement TemporaryExportFile::PlaceAs(const std::filesystem::path& target)
{
    if (!path_)
        return Placement::Failed;
    const Placement placement = RenameWithoutReplacing(*path_, target);
    // On NameTaken or Failed the temporary file is kept, so PlaceAs can be called again with
    // another name.
    if (placement == Placement::Placed)
        path_.reset();
    return placement;
}

Placement LinkWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& target)
{
    if (::link(from.c_str(), target.c_str()) == 0)
        return Placement::Placed;
    return errno == EEXIST ? Placement::NameTaken : Placement::Failed;
}

} // namespace fotorake
