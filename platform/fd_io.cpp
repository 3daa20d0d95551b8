/*
 * Implements the loop that moves every byte asked for, plus read and write wrappers over plain and
 * positional system calls. Each wrapper passes TransferFully a lambda that continues at the byte
 * count already done, so the loop alone decides whether to retry, stop or fail.
 */
#include "platform/fd_io.h"

#include <cerrno>
#include <unistd.h>

namespace fotorake
{

IoResult TransferFully(std::size_t size, const IoCall& call, const WaitReady& whenBlocked)
{
    IoResult result;
    while (result.bytes < size)
    {
        // With size 10 and a first call that moves 4, the next call gets done = 4 and asks for the
        // remaining 6.
        const ssize_t moved = call(result.bytes);
        if (moved > 0)
        {
            result.bytes += static_cast<std::size_t>(moved);
            continue;
        }
        // A write that moves nothing also lands here, which stops the loop instead of repeating it
        // without end.
        if (moved == 0)
        {
            result.end = IoEnd::EndOfInput;
            return result;
        }
        if (errno == EINTR)
            continue;
        // Without whenBlocked, a would-block result on a non-blocking descriptor ends as Failed,
        // with errno still telling why.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && whenBlocked && whenBlocked())
            continue;
        result.end = IoEnd::Failed;
        return result;
    }
    // A size of 0 skips the loop and reports Complete with 0 bytes.
    result.end = IoEnd::Complete;
    return result;
}

IoResult ReadFully(int fd, void* into, std::size_t size)
{
    auto* bytes = static_cast<char*>(into);
    return TransferFully(size, [&](std::size_t done) { return ::read(fd, bytes + done, size - done); });
}

IoResult ReadFullyAt(int fd, std::uint64_t offset, void* into, std::size_t size)
{
    auto* bytes = static_cast<char*>(into);
    // Adding done to the offset makes each retry read the next part; pread and pwrite leave the
    // descriptor's file position unchanged.
    return TransferFully(size, [&](std::size_t done)
                         { return ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done)); });
}

bool WriteFully(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    // Only whether the write completed is returned; the count of bytes written before a failure is
    // lost.
    return TransferFully(size, [&](std::size_t done) { return ::write(fd, bytes + done, size - done); }).Complete();
}

bool WriteFully(int fd, std::string_view bytes)
{
    return WriteFully(fd, bytes.data(), bytes.size());
}

bool WriteFullyAt(int fd, std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    return TransferFully(size, [&](std::size_t done)
                         { return ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done)); })
        .Complete();
}

} // namespace fotorake
