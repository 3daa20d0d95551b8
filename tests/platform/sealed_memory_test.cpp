#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sealed_memory.h"

using namespace fotorake;

TEST(SealedMemory, CarriesBytesThatNeitherSideCanChangeAfterward)
{
    std::vector<std::uint8_t> bytes(300'000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    const FileDescriptor memory = SealedMemoryOf(bytes);
    ASSERT_TRUE(memory.IsOpen());
    std::vector<std::uint8_t> read(bytes.size());
    ASSERT_TRUE(ReadSealedMemory(memory.Get(), read.data(), read.size()));
    EXPECT_EQ(read, bytes);

    // The writer's own descriptor can no longer shrink, grow or rewrite what the reader maps.
    EXPECT_NE(ftruncate(memory.Get(), 10), 0);
    EXPECT_NE(ftruncate(memory.Get(), 400'000), 0);
    EXPECT_NE(pwrite(memory.Get(), "x", 1, 0), 1);
}

TEST(SealedMemory, RefusesAFileThatDoesNotHoldExactlyWhatIsClaimed)
{
    const std::vector<std::uint8_t> bytes(4096, 0x5A);
    const FileDescriptor memory = SealedMemoryOf(bytes);
    ASSERT_TRUE(memory.IsOpen());
    // Room for more than the file holds: a read past it would end the reader by SIGBUS.
    std::vector<std::uint8_t> read(8 * 4096, 0);
    EXPECT_FALSE(ReadSealedMemory(memory.Get(), read.data(), read.size()));
    EXPECT_FALSE(ReadSealedMemory(memory.Get(), read.data(), 4095));
    EXPECT_EQ(read, std::vector<std::uint8_t>(8 * 4096, 0));
}

TEST(SealedMemory, RefusesAFileItsWriterCouldStillShrink)
{
    const std::vector<std::uint8_t> bytes(4096, 1);
    std::vector<std::uint8_t> read(bytes.size());
    const FileDescriptor unsealed(memfd_create("unsealed", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    ASSERT_EQ(pwrite(unsealed.Get(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    EXPECT_FALSE(ReadSealedMemory(unsealed.Get(), read.data(), read.size()));
    // Sealed against growing and writing only: shrinking is still open to it.
    ASSERT_EQ(fcntl(unsealed.Get(), F_ADD_SEALS, F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL), 0);
    EXPECT_FALSE(ReadSealedMemory(unsealed.Get(), read.data(), read.size()));
}
