#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/file_descriptor.h"

namespace fotorake
{

// Bytes handed from one process to another in a memory file instead of through a socket. The writer seals
// the file against every change before passing it on, so that the reader may map it without the writer
// shrinking it under the mapping (which would end the reader by SIGBUS) or changing it while it is read.

// A sealed memory file holding `bytes`; none when the system gives none (errno then says why).
[[nodiscard]] FileDescriptor SealedMemoryOf(std::span<const std::uint8_t> bytes);

// Copies the `size` bytes of a memory file that another process passed. False, with nothing read past the
// file, unless it is sealed against shrinking, growing and writing and holds exactly `size` bytes.
[[nodiscard]] bool ReadSealedMemory(int memory, void* into, std::size_t size);

} // namespace fotorake
