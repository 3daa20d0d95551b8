/*
 * Hands bytes to another process through a memory file sealed against shrinking. Hold creates the
 * file on first use, seals it, and grows and remaps it only when the bytes exceed the current
 * capacity; otherwise it reuses the existing mapping. Release unmaps and closes it.
 * ReadSharedMemory checks the seal and the size before mapping read-only, so a file it accepts
 * cannot be shortened under its mapping.
 */
#include "platform/shared_memory.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotorake
{

bool SharedMemoryWriter::Hold(std::span<const std::uint8_t> bytes)
{
    if (!memory_.IsOpen())
    {
        memory_.Reset(memfd_create("fotorake-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        // A failed create or seal drops the half-made file, so the next Hold starts over with a
        // fresh one.
        if (!memory_.IsOpen() || fcntl(memory_.Get(), F_ADD_SEALS, F_SEAL_SHRINK) != 0)
        {
            Release();
            return false;
        }
    }
    if (bytes.size() > capacity_)
    {
        // The old mapping is dropped and capacity zeroed before resizing, so a failed ftruncate or
        // mmap leaves no stale mapping recorded. The file only grows here, which the seal permits:
        // with capacity 4096 and 6000 bytes, the file is truncated up to 6000 and 6000 bytes are
        // mapped.
        if (mapping_ != nullptr)
            munmap(mapping_, capacity_);
        mapping_ = nullptr;
        capacity_ = 0;
        if (ftruncate(memory_.Get(), static_cast<off_t>(bytes.size())) != 0)
            return false;
        void* mapped = mmap(nullptr, bytes.size(), PROT_WRITE, MAP_SHARED | MAP_POPULATE, memory_.Get(), 0);
        if (mapped == MAP_FAILED)
            return false;
        mapping_ = mapped;
        capacity_ = bytes.size();
    }
    // With no bytes and no mapping yet, mapping_ is still null, so the copy is skipped.
    if (!bytes.empty())
        std::memcpy(mapping_, bytes.data(), bytes.size());
    return true;
}

void SharedMemoryWriter::Release()
{
    if (mapping_ != nullptr)
        munmap(mapping_, capacity_);
    mapping_ = nullptr;
    capacity_ = 0;
    memory_.Reset();
}

bool ReadSharedMemory(int memory, void* into, std::size_t size)
{
    struct stat facts
    {
    };
    // Without the seal the writer could shrink the file after this check and end this process by
    // SIGBUS while it reads the mapping.
    const int seals = fcntl(memory, F_GET_SEALS);
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0 || fstat(memory, &facts) != 0 || facts.st_size < 0 ||
        static_cast<std::uint64_t>(facts.st_size) < size)
        return false;
    // mmap refuses a zero length, so an empty read succeeds without mapping anything.
    if (size == 0)
        return true;
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, memory, 0);
    if (mapped == MAP_FAILED)
        return false;
    std::memcpy(into, mapped, size);
    munmap(mapped, size);
    return true;
}

} // namespace fotorake
