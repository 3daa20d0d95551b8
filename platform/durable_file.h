#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <sys/types.h>

#include "platform/file_descriptor.h"

namespace fotorake
{

// Test seam: decides whether the n-th write (counting from 1) of a DurableFile fails, so that tests
// can prove that a store survives a failure at every point of its replacement.
class WriteFaults
{
public:
    virtual ~WriteFaults() = default;
    [[nodiscard]] virtual bool FailWrite(std::size_t writeNumber) = 0;
};

// Replaces a file whole without ever leaving a half-written one: the new content goes to a temporary
// file in the same folder, is flushed to disk and renamed over the target. Until Commit succeeds the
// target is untouched; a DurableFile that is destroyed uncommitted removes its temporary file.
class DurableFile
{
public:
    explicit DurableFile(std::filesystem::path target, mode_t mode = 0644, WriteFaults* faults = nullptr);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // False when the temporary file could not be created.
    [[nodiscard]] bool Open();
    [[nodiscard]] bool Write(const void* data, std::size_t size);
    [[nodiscard]] bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Flushes, renames over the target and flushes the folder. False leaves the target as it was.
    [[nodiscard]] bool Commit();
    void Abandon();

    [[nodiscard]] const std::filesystem::path& TemporaryPath() const { return temporary_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    mode_t mode_;
    WriteFaults* faults_;
    std::size_t writes_ = 0;
    FileDescriptor fd_;
    bool failed_ = false;
};

// One-call form for small stores held in memory.
[[nodiscard]] bool WriteFileDurably(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0644,
                                    WriteFaults* faults = nullptr);

// Renames a file over another and makes the rename reach the disk. False leaves both as they were.
[[nodiscard]] bool RenameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace fotorake
