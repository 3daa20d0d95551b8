#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/file_descriptor.h"

namespace fotorake
{

// One of the program's own files opened for reading. Only a regular file is opened: a symbolic link, a
// FIFO or a device put in its place would be followed elsewhere or make the open block before any
// request, deaf to a stop.
struct OwnFileOpen
{
    enum class Status
    {
        Missing, // no such file
        Open,
        Refused, // not a regular file, or it cannot be opened: `problem` says why
    };
    Status status = Status::Missing;
    FileDescriptor fd;
    std::uint64_t size = 0;
    std::string problem; // "it is a symbolic link", "it is not a regular file", "it cannot be read: ..."
};

[[nodiscard]] OwnFileOpen OpenOwnFile(const std::filesystem::path& file);

} // namespace fotorake
