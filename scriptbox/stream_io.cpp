/*
 * Blocking read and write loops: each retries after EINTR and carries on after a partial transfer
 * until the buffer is full or every byte is written.
 */
#include "scriptbox/stream_io.h"

#include <cerrno>
#include <unistd.h>

ReadResult ReadExactly(int descriptor, std::string& buffer)
{
    std::size_t filled = 0;
    while (filled < buffer.size())
    {
        const ssize_t got = read(descriptor, buffer.data() + filled, buffer.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ReadResult::Failed;
        // Zero from read means the input ended, and it counts as EndOfInput only if no byte of
        // this buffer had arrived.
        if (got == 0)
            return filled == 0 ? ReadResult::EndOfInput : ReadResult::Truncated;
        filled += static_cast<std::size_t>(got);
    }
    return ReadResult::Complete;
}

bool WriteAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t put = write(descriptor, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as a failure, which keeps the loop from spinning.
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}
