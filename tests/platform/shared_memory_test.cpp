#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shared_memory.h"

using namespace fotorake;

namespace
{
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return bytes;
}
} // namespace

TEST(SharedMemory, OneFileCarriesBytesOfEverySizeAndNeverShrinks)
{
    SharedMemoryWriter writer;
    // Growing, then smaller again in the room already there, then growing once more.
    for (const std::size_t size : {300'000u, 4096u, 1u, 2'000'000u})
    {
        const auto bytes = Pattern(size, static_cast<std::uint8_t>(size));
        ASSERT_TRUE(writer.Hold(bytes)) << size;
        std::vector<std::uint8_t> read(size);
        ASSERT_TRUE(ReadSharedMemory(writer.Descriptor(), read.data(), read.size())) << size;
        EXPECT_EQ(read, bytes) << size;
        // Not even the writer's own descriptor can cut the file short under a reader's mapping.
        EXPECT_NE(ftruncate(writer.Descriptor(), 0), 0) << size;
    }
    EXPECT_EQ(writer.Capacity(), 2'000'000u);
}

TEST(SharedMemory, RefusesAFileHoldingLessThanClaimed)
{
    SharedMemoryWriter writer;
    ASSERT_TRUE(writer.Hold(std::vector<std::uint8_t>(4096, 0x5A)));
    // Room for more than the file holds: a read past it would end the reader by SIGBUS.
    std::vector<std::uint8_t> read(8 * 4096, 0);
    EXPECT_FALSE(ReadSharedMemory(writer.Descriptor(), read.data(), read.size()));
    EXPECT_FALSE(ReadSharedMemory(writer.Descriptor(), read.data(), 4097));
    EXPECT_EQ(read, std::vector<std::uint8_t>(8 * 4096, 0));
}

TEST(SharedMemory, RefusesAFileItsWriterCouldStillShrink)
{
    const std::vector<std::uint8_t> bytes(4096, 1);
    std::vector<std::uint8_t> read(bytes.size());
    const FileDescriptor unsealed(memfd_create("unsealed", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    ASSERT_EQ(pwrite(unsealed.Get(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    EXPECT_FALSE(ReadSharedMemory(unsealed.Get(), read.data(), read.size()));
    // Sealed against growing and writing only: shrinking is still open to it.
    ASSERT_EQ(fcntl(unsealed.Get(), F_ADD_SEALS, F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL), 0);
    EXPECT_FALSE(ReadSharedMemory(unsealed.Get(), read.data(), read.size()));
    // Nor is what is no memory file at all.
    EXPECT_FALSE(ReadSharedMemory(STDERR_FILENO, read.data(), read.size()));
}
