#include "library/picture_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fd_io.h"
#include "platform/file_descriptor.h"

namespace fotorake
{

namespace
{
// Only plain files are picture files: a folder or a link in their place is left alone.
bool IsPlainFile(const std::filesystem::path& file, struct stat& facts)
{
    return ::lstat(file.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

bool CopyBytes(int from, int to)
{
    char buffer[64 * 1024];
    for (;;)
    {
        const IoResult got = ReadFully(from, buffer, sizeof buffer);
        if (got.end == IoEnd::Failed || !WriteFully(to, buffer, got.bytes))
            return false;
        if (!got.Complete())
            return true;
    }
}

// Copies the file into a new temporary file beside target; its path, or empty when that failed.
std::filesystem::path CopyBesideTarget(const std::filesystem::path& from, const std::filesystem::path& target)
{
    struct stat facts
    {
    };
    if (!IsPlainFile(from, facts))
        return {};
    FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (source.Get() < 0)
        return {};
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    FileDescriptor copy(::mkostemp(temporary.data(), O_CLOEXEC));
    if (copy.Get() < 0)
        return {};
    const bool copied = ::fchmod(copy.Get(), facts.st_mode & 0666) == 0 && CopyBytes(source.Get(), copy.Get());
    if (!copy.Close() || !copied)
    {
        ::unlink(temporary.c_str());
        return {};
    }
    return temporary;
}
} // namespace

bool DeletePictureFile(const std::filesystem::path& file)
{
    struct stat facts
    {
    };
    return IsPlainFile(file, facts) && ::unlink(file.c_str()) == 0;
}

bool CopyPictureFile(const std::filesystem::path& from, const std::filesystem::path& target)
{
    const std::filesystem::path temporary = CopyBesideTarget(from, target);
    if (temporary.empty())
        return false;
    if (::rename(temporary.c_str(), target.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool MovePictureFile(const std::filesystem::path& from, const std::filesystem::path& target)
{
    struct stat facts
    {
    };
    if (!IsPlainFile(from, facts))
        return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Another file system (or one without the no-replace rename): a hard link never replaces a file.
    if (errno != EXDEV && ::link(from.c_str(), target.c_str()) == 0)
        return ::unlink(from.c_str()) == 0;
    if (errno == EEXIST)
        return false;
    const std::filesystem::path temporary = CopyBesideTarget(from, target);
    if (temporary.empty())
        return false;
    bool placed = ::link(temporary.c_str(), target.c_str()) == 0;
    // File systems without hard links: the name is tested first, which is the best they allow.
    if (!placed && errno != EEXIST && ::access(target.c_str(), F_OK) != 0 && errno == ENOENT)
        placed = ::rename(temporary.c_str(), target.c_str()) == 0;
    ::unlink(temporary.c_str());
    return placed && ::unlink(from.c_str()) == 0;
}

} // namespace fotorake
