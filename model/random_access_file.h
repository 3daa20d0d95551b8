#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/file_descriptor.h"

namespace fotorake
{

// A file read and written at explicit positions, so that no operation depends on where another one left
// a shared file position. Closed at destruction.
class RandomAccessFile
{
public:
    RandomAccessFile() = default;
    ~RandomAccessFile() { Close(); }
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    enum class Mode
    {
        ReadOnly,
        ReadWrite,   // the file must exist
        CreateEmpty, // created, or emptied when it exists
    };
    [[nodiscard]] bool Open(const std::filesystem::path& file, Mode mode);
    void Close();
    [[nodiscard]] bool IsOpen() const { return fd_.IsOpen(); }

    // The number of bytes read: less than size only at the end of the file; nullopt on an error.
    [[nodiscard]] std::optional<std::size_t> ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
    // True when every byte was written.
    [[nodiscard]] bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    [[nodiscard]] std::optional<std::uint64_t> Size() const;
    // Makes what was written reach the disk.
    [[nodiscard]] bool Sync();

private:
    FileDescriptor fd_;
};

} // namespace fotorake
