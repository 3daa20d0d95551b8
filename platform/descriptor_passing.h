#pragma once

#include <cstddef>
#include <sys/types.h>

#include "platform/file_descriptor.h"

namespace fotorake
{

// Descriptors passed between processes over a local socket (SCM_RIGHTS), each with the bytes it travels
// with. Both are one system call, as send(2) and recv(2), for TransferFully's loop.

// Sends `size` bytes with `descriptor` attached.
[[nodiscard]] ssize_t SendWithDescriptor(int socket, const void* data, std::size_t size, int descriptor);
// Receives up to `size` bytes; a descriptor that came with them goes to `descriptor` (close-on-exec),
// replacing one held there. Any further descriptors are closed.
[[nodiscard]] ssize_t ReceiveWithDescriptor(int socket, void* into, std::size_t size, FileDescriptor& descriptor);

} // namespace fotorake
