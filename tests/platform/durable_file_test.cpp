#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/durable_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_faults.h"

using namespace fotorake;

TEST(DurableFile, ReplacesWholeFile)
{
    TempDir dir;
    WriteFileBytes(dir / "store", "old contents that are longer");
    ASSERT_TRUE(WriteFileDurably(dir / "store", "new"));
    EXPECT_EQ(ReadFileBytes(dir / "store"), "new");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"store"});
}

TEST(DurableFile, FailedWriteAtAnyPointLeavesOldFileAndNoTemporary)
{
    for (std::size_t failing = 1; failing <= 3; ++failing)
    {
        TempDir dir;
        WriteFileBytes(dir / "store", "old");
        FailNthWrite faults(failing);
        DurableFile file(dir / "store", 0644, &faults);
        ASSERT_TRUE(file.Open());
        bool ok = true;
        for (const char* piece : {"a", "b", "c"})
            ok = file.Write(piece, 1) && ok;
        EXPECT_FALSE(ok);
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(ReadFileBytes(dir / "store"), "old") << "failing write " << failing;
        EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"store"});
    }
}

TEST(DurableFile, ProcessKilledBeforeCommitLeavesOldFile)
{
    TempDir dir;
    WriteFileBytes(dir / "store", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        DurableFile file(dir / "store");
        if (file.Open() && file.Write("half-written"))
            _exit(0); // dies between write and rename: no destructor, no commit
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFileBytes(dir / "store"), "old");
}

TEST(DurableFile, AbandonedWriterRemovesTemporary)
{
    TempDir dir;
    {
        DurableFile file(dir / "store");
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("x"));
    }
    EXPECT_TRUE(ListFolder(dir.Path()).empty());
}
