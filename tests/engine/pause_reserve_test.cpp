/*
 * Checks PauseReserve, a file that holds disk space. Open takes over a file already at its path,
 * Keep grows the file with allocated blocks but never below its present size, and Release deletes
 * it. The second test needs a small mounted disk and is skipped when none can be made.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/pause_reserve.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
// Bytes the file really holds on the disk, not its length.
long long AllocatedBytes(const std::filesystem::path& file)
{
    struct stat facts
    {
    };
    // st_blocks counts 512-byte units; -1 from a failed stat makes the later checks fail.
    return ::stat(file.c_str(), &facts) == 0 ? static_cast<long long>(facts.st_blocks) * 512 : -1;
}
} // namespace

TEST(PauseReserve, HoldsRealSpaceTakesOverALeftReserveAndGivesItBack)
{
    TempDir dir;
    const auto file = dir / "Pause.reserve";
    WriteFileBytes(file, std::string(4096, '\0')); // left by a run that was killed
    PauseReserve reserve;
    ASSERT_TRUE(reserve.Open(file));
    EXPECT_TRUE(reserve.Keep(1000));
    EXPECT_EQ(std::filesystem::file_size(file), 4096u) << "the space left behind already covers it";
    ASSERT_TRUE(reserve.Keep(256 * 1024));
    EXPECT_EQ(std::filesystem::file_size(file), 256u * 1024);
    EXPECT_GE(AllocatedBytes(file), 256 * 1024);
    reserve.Release();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(PauseReserve, RefusesToGrowPastAFullDiskAndKeepsWhatItHeld)
{
    TempDir dir;
    const SmallDisk small(dir / "small", "1m");
    if (!small.Mounted())
        GTEST_SKIP() << small.Reason();
    const auto file = dir / "small" / "Pause.reserve";
    PauseReserve reserve;
    ASSERT_TRUE(reserve.Open(file));
    ASSERT_TRUE(reserve.Keep(512 * 1024));
    // 2 MiB cannot fit on the 1m disk; the 512 KiB already held stays allocated.
    EXPECT_FALSE(reserve.Keep(2 * 1024 * 1024));
    EXPECT_GE(AllocatedBytes(file), 512 * 1024);
    reserve.Release();
    EXPECT_FALSE(std::filesystem::exists(file));
}
