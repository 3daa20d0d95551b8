/*
 * Passes bytes between processes in a sealed memfd: SealedMemoryOf sizes, fills and then seals it,
 * and ReadSealedMemory checks its seals and size before copying out through a read-only mapping.
 */
#include "platform/sealed_memory.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotorake
{

namespace
{
// All four seals: the size can neither shrink nor grow, the contents cannot be written, and the
// set of seals is frozen.
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
} // namespace

FileDescriptor SealedMemoryOf(std::span<const std::uint8_t> bytes)
{
    FileDescriptor memory(memfd_create("fotorake-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!memory.IsOpen() || ftruncate(memory.Get(), static_cast<off_t>(bytes.size())) != 0)
        return {};
    // An empty payload needs no mapping, and mmap refuses a length of 0.
    if (!bytes.empty())
    {
        void* mapped = mmap(nullptr, bytes.size(), PROT_WRITE, MAP_SHARED, memory.Get(), 0);
        if (mapped == MAP_FAILED)
            return {};
        std::memcpy(mapped, bytes.data(), bytes.size());
        // The write seal is refused while a writable mapping exists.
        munmap(mapped, bytes.size());
    }
    if (fcntl(memory.Get(), F_ADD_SEALS, kSeals) != 0)
        return {};
    return memory;
}

bool ReadSealedMemory(int memory, void* into, std::size_t size)
{
    struct stat facts
    {
    };
    // The seal and size checks come first so that mapping `size` bytes stays within a file that
    // cannot shrink meanwhile.
    if ((fcntl(memory, F_GET_SEALS) & kSeals) != kSeals || fstat(memory, &facts) != 0 || facts.st_size < 0 ||
        static_cast<std::uint64_t>(facts.st_size) != size)
        return false;
    if (size == 0)
        return true;
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, memory, 0);
    if (mapped == MAP_FAILED)
        return false;
    std::memcpy(into, mapped, size);
    munmap(mapped, size);
    return true;
}

} // namespace fotorake
