#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/project_lock.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

// Another process holds the lock until it ends, however it ends; then the lock is free again.
TEST(ProjectLock, HeldByAnotherProcessUntilItEndsAndNamesIt)
{
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ProjectLock lock;
        const char answer = lock.Acquire(dir.Path()) == ProjectLock::Result::Acquired ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');

    ProjectLock second;
    EXPECT_EQ(second.Acquire(dir.Path()), ProjectLock::Result::Held);
    EXPECT_EQ(second.HolderPid(), child);
    EXPECT_FALSE(second.HolderName().empty());

    // Killed without a chance to clean up: the kernel lets go of the lock.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ProjectLock third;
    EXPECT_EQ(third.Acquire(dir.Path()), ProjectLock::Result::Acquired);
    EXPECT_EQ(ReadFileBytes(dir / ProjectLock::kFileName), std::to_string(getpid()) + "\n");
}

TEST(ProjectLock, AMissingFolderIsAFailureWithItsReason)
{
    TempDir dir;
    ProjectLock lock;
    EXPECT_EQ(lock.Acquire(dir / "missing"), ProjectLock::Result::Failed);
    EXPECT_FALSE(lock.Error().empty());
}
