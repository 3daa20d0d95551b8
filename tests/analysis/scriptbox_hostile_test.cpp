// Hostile documents against the real helper: none may hang the client, leak a process or spoil the next
// document.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/scriptbox_process.h"
#include "tests/analysis/child_processes.h"
#include "tests/analysis/scriptbox_helpers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

class ScriptboxHostile : public testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(ChildProcessCount(), 0) << "a helper was left behind"; }
};

TEST_F(ScriptboxHostile, EndlessLoopStopsAtTheBudgetWithTheEarlierAnchors)
{
    auto options = RealScriptbox();
    options.budget = 500ms;
    ScriptboxPool pool(options);
    const auto start = std::chrono::steady_clock::now();
    const auto answer = pool.Analyse("<script>document.write('<a href=early.html>early</a>');</script>"
                                     "<script>while (1) {}</script>"
                                     "<script>document.write('<a href=late.html>late</a>');</script>");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->flags & kScriptboxBudgetExceeded);
    EXPECT_EQ(UrlsOf(*answer), (std::vector<std::string>{"early.html", "early.html"}));
    EXPECT_LT(took, options.budget + options.grace);
    // The helper survived its document and serves the next.
    const auto next = pool.Analyse("<script>location = 'next.html';</script>");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(UrlsOf(*next), std::vector<std::string>{"next.html"});
    EXPECT_EQ(pool.HelperCount(), 1u);
}

TEST_F(ScriptboxHostile, EndlessTimersAndHandlersStopAtTheBudget)
{
    auto options = RealScriptbox();
    options.budget = 500ms;
    ScriptboxPool pool(options);
    const auto answer = pool.Analyse("<form name=f><select name=s onchange=\"for(;;){}\"><option>a</select></form>"
                                     "<script>setTimeout(function () { for (;;) {} }, 1);</script>");
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->flags & kScriptboxBudgetExceeded);
}

TEST_F(ScriptboxHostile, AnswerIsCappedAndSaysSo)
{
    ScriptboxPool pool(RealScriptbox());
    // 200 links of 100 kB each: more than an answer may carry.
    const auto answer = pool.Analyse("<script>var u = 'x'.repeat(100000);\n"
                                     "for (var i = 0; i < 200; i++) location = u + i;</script>");
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->flags & kScriptboxTruncated);
    EXPECT_GT(answer->entries.size(), 100u);
    EXPECT_LT(answer->entries.size(), 200u);
    EXPECT_EQ(answer->entries.back().url, std::string(100000, 'x') + std::to_string(answer->entries.size() - 1));
}

TEST_F(ScriptboxHostile, MemoryBombKillsOnlyItsHelper)
{
    auto options = RealScriptbox();
    // Long enough that the memory limit, not the budget, ends the document.
    options.budget = 20s;
    std::string error;
    auto helper = ScriptboxProcess::Start(options.program, options.startTimeout, error);
    ASSERT_NE(helper, nullptr) << error;
    EXPECT_FALSE(helper->Analyse("<script>var a = []; for (;;) a.push('x'.repeat(1 << 20) + a.length);</script>",
                                 options.budget, options.budget + options.grace));
    EXPECT_EQ(helper->Pid(), -1);
    helper.reset();

    ScriptboxPool pool(options);
    EXPECT_FALSE(pool.Analyse("<script>var s = 'x'; for (;;) s += s;</script>").has_value());
    const auto next = pool.Analyse("<script>location = 'after.html';</script>");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(UrlsOf(*next), std::vector<std::string>{"after.html"});
    EXPECT_EQ(pool.HelperCount(), 1u);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

// One line of /proc/PID/limits, its spaces squeezed: "Max open files 0 0 files".
std::string LimitLine(pid_t pid, const std::string& name)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line))
    {
        if (line.rfind(name, 0) != 0)
            continue;
        std::istringstream words(line);
        std::string word, squeezed;
        while (words >> word)
            squeezed += (squeezed.empty() ? "" : " ") + word;
        return squeezed;
    }
    return {};
}

TEST_F(ScriptboxHostile, HelperCanOpenNothingAndInheritsNothing)
{
    // A descriptor the client leaves open to children must not reach the helper.
    TempDir dir;
    WriteFileBytes(dir / "secret", "x");
    const int inherited = open((dir / "secret").c_str(), O_RDONLY);
    ASSERT_GE(inherited, 0);
    std::string error;
    auto helper = ScriptboxProcess::Start(RealScriptbox().program, 10s, error);
    close(inherited);
    ASSERT_NE(helper, nullptr) << error;
    const std::string folder = "/proc/" + std::to_string(helper->Pid()) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(std::filesystem::read_symlink(entry.path()), dir / "secret") << entry.path();
    if (kSanitizerBuild)
        EXPECT_EQ(LimitLine(helper->Pid(), "Max open files"), "Max open files 64 64 files");
    else
    {
        EXPECT_EQ(LimitLine(helper->Pid(), "Max open files"), "Max open files 0 0 files");
        EXPECT_EQ(LimitLine(helper->Pid(), "Max address space"), "Max address space 1073741824 1073741824 bytes");
    }
    EXPECT_EQ(LimitLine(helper->Pid(), "Max core file size"), "Max core file size 0 0 bytes");
    // A document can still be run: it needs none of that.
    const auto answer = helper->Analyse("<script>location = 'ok.html';</script>", 3s, 5s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(UrlsOf(*answer), std::vector<std::string>{"ok.html"});
}

// A test build of the helper makes a forbidden call when given the document this variable names.
TEST_F(ScriptboxHostile, ForbiddenCallKillsTheHelperAndTheNextDocumentGetsAFreshOne)
{
    const std::string trigger = "<script>/* make a forbidden call */</script>";
    setenv("FOTORAKE_SCRIPTBOX_FORBIDDEN_CALL", trigger.c_str(), 1);
    std::string error;
    auto helper = ScriptboxProcess::Start(RealScriptbox().program, 10s, error);
    ASSERT_NE(helper, nullptr) << error;
    EXPECT_TRUE(helper->Filtered());
    EXPECT_FALSE(helper->Analyse(trigger, 3s, 5s).has_value());
    EXPECT_EQ(helper->Pid(), -1);
    EXPECT_TRUE(helper->StoppedByCallFilter());
    helper.reset();

    std::vector<std::string> reports;
    {
        ScriptboxPool pool(RealScriptbox(), [&](const std::string& message) { reports.push_back(message); });
        EXPECT_FALSE(pool.Analyse(trigger).has_value());
        EXPECT_EQ(pool.HelperCount(), 0u);
        for (const char* page : {"one.html", "two.html"})
        {
            const auto next = pool.Analyse(std::string("<script>location = '") + page + "';</script>");
            ASSERT_TRUE(next.has_value());
            EXPECT_EQ(UrlsOf(*next), std::vector<std::string>{page});
        }
        EXPECT_FALSE(pool.Analyse(trigger).has_value());
        EXPECT_TRUE(pool.Available());
    }
    unsetenv("FOTORAKE_SCRIPTBOX_FORBIDDEN_CALL");
    // Two helpers stopped, one message for the run.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("forbidden system call"), std::string::npos);
}

// Starts the helper on a pipe pair, feeds it `input` after its greeting and returns its exit status.
int ExitStatusAfter(const std::string& input)
{
    // The helper may end before it has read everything; the rest of the write then fails.
    std::signal(SIGPIPE, SIG_IGN);
    int toHelper[2], fromHelper[2];
    EXPECT_EQ(pipe(toHelper), 0);
    EXPECT_EQ(pipe(fromHelper), 0);
    const std::string program = RealScriptbox().program.string();
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(toHelper[0], 0);
        dup2(fromHelper[1], 1);
        execl(program.c_str(), program.c_str(), nullptr);
        _exit(127);
    }
    close(toHelper[0]);
    close(fromHelper[1]);
    char hello[kScriptboxHelloSize];
    EXPECT_EQ(read(fromHelper[0], hello, sizeof hello), static_cast<ssize_t>(sizeof hello));
    (void)!write(toHelper[1], input.data(), input.size());
    close(toHelper[1]);
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 10s);
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(fromHelper[0]);
    EXPECT_TRUE(ended) << "the helper did not end";
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(ScriptboxHostile, GarbageOnTheInputEndsTheHelperCleanly)
{
    EXPECT_EQ(ExitStatusAfter("GET / HTTP/1.0\r\n\r\n"), 2);
    EXPECT_EQ(ExitStatusAfter(std::string(100'000, '\xFF')), 2);
    // A request cut short, and ones announcing more than any document or page markup may be.
    EXPECT_EQ(ExitStatusAfter(EncodeScriptboxRequest("<script></script>", 100).substr(0, 28)), 2);
    EXPECT_EQ(ExitStatusAfter(std::string("FRS1\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xFF\xFF\xFF\x7F", 24)), 2);
    EXPECT_EQ(ExitStatusAfter(std::string("FRS1\x10\0\0\0\0\0\0\0\0\0\0\0\xFF\xFF\xFF\x7F\0\0\0\0", 24)), 2);
    // The input ending between requests is the normal end.
    EXPECT_EQ(ExitStatusAfter(""), 0);
}
} // namespace
