#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/file_descriptor.h"

namespace fotorake
{

// Bytes handed from one process to another in a memory file instead of through a socket. The file is
// sealed against shrinking, so that the reader may map it without the writer cutting it short under the
// mapping (which would end the reader by SIGBUS).

// The writer's side: one memory file kept from one handing-over to the next, grown when bytes need more
// room, so that its pages are allocated once rather than for every handing-over. Its holder passes
// Descriptor() on and waits until the reader is done before the next Hold.
class SharedMemoryWriter
{
public:
    SharedMemoryWriter() = default;
    ~SharedMemoryWriter() { Release(); }
    SharedMemoryWriter(const SharedMemoryWriter&) = delete;
    SharedMemoryWriter& operator=(const SharedMemoryWriter&) = delete;

    // Copies `bytes` to the start of the file. False when the system gives no memory file or no room
    // (errno then says why).
    [[nodiscard]] bool Hold(std::span<const std::uint8_t> bytes);
    [[nodiscard]] int Descriptor() const { return memory_.Get(); }
    [[nodiscard]] std::size_t Capacity() const { return capacity_; }
    // Gives the file's memory back.
    void Release();

private:
    FileDescriptor memory_;
    void* mapping_ = nullptr;
    std::size_t capacity_ = 0;
};

// The reader's side: copies the first `size` bytes of a memory file that another process passed. False,
// with nothing read past the file, unless it is sealed against shrinking and holds at least `size` bytes.
[[nodiscard]] bool ReadSharedMemory(int memory, void* into, std::size_t size);

} // namespace fotorake
