/*
 * Exercises ScriptboxPool, which hands each document to a helper process and returns the helper's
 * answer or nothing. FakeScriptbox helpers act on the document text: a line of the form
 * A|url|text|post becomes one entry, and certain named documents make the helper misbehave, while
 * RealScriptbox helpers run the page's scripts. The tests check that helpers start on demand and
 * are reused, that a misbehaving helper is dropped and replaced, that a failed start or a missing
 * call filter is reported once, and that concurrent callers each get their own answer without
 * exceeding the helper cap.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/analysis/child_processes.h"
#include "tests/analysis/scriptbox_helpers.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

// Every test in this file derives from this fixture, so a helper process that outlives its pool
// fails whichever test left it behind.
class ScriptboxPoolTest : public testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(ChildProcessCount(), 0) << "a helper was left behind"; }
};

TEST_F(ScriptboxPoolTest, HelperServesOneDocumentAfterAnother)
{
    ScriptboxPool pool(FakeScriptbox());
    // Helpers start on demand: a new pool has none before its first document.
    EXPECT_EQ(pool.HelperCount(), 0u);
    for (const char* url : {"a.html", "b.html", "c.html"})
    {
        // The fake helper answers a document of the form A|url|text|post with one entry holding
        // those four fields.
        const auto answer = pool.Analyse(std::string("A|") + url + "|text|post");
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(answer->entries.size(), 1u);
        EXPECT_EQ(answer->entries[0], (ScriptboxEntry{"A", url, "text", "post"}));
    }
    // All three documents went through a single helper, so a helper is kept and reused between
    // documents.
    EXPECT_EQ(pool.HelperCount(), 1u);
}

// Each misbehaviour costs its document and its helper; the next document gets a fresh helper.
class MisbehavingHelper : public ScriptboxPoolTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(MisbehavingHelper, IsKilledAndReplaced)
{
    const auto options = FakeScriptbox();
    ScriptboxPool pool(options);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(pool.Analyse(GetParam()).has_value());
    // The failure must come within the helper's budget plus grace and a second of slack, so even a
    // hanging helper is cut off rather than waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, options.budget + options.grace + 1s);
    // The misbehaving helper is gone, not kept for the next document.
    EXPECT_EQ(pool.HelperCount(), 0u);
    const auto next = pool.Analyse("A|next.html||");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(UrlsOf(*next), std::vector<std::string>{"next.html"});
    // One bad document does not mark the whole pool unavailable.
    EXPECT_TRUE(pool.Available());
}

// Each value is a document that makes the fake helper misbehave in its own way.
INSTANTIATE_TEST_SUITE_P(Fake, MisbehavingHelper, testing::Values("hang", "crash", "flood", "oversize"));

// Where the kernel has no seccomp, the helpers still run and the run is told once.
TEST_F(ScriptboxPoolTest, HelpersWithoutTheCallFilterAreReportedOnce)
{
    // Set before the pool starts any helper, so every helper it starts sees it; the inner block
    // destroys the pool before the variable is cleared.
    setenv("FAKE_SCRIPTBOX_UNFILTERED", "1", 1);
    std::vector<std::string> reports;
    {
        ScriptboxPool pool(FakeScriptbox(), [&](const std::string& message) { reports.push_back(message); });
        // The crash costs the first helper, so the two later documents need a second one, which
        // makes two helpers started.
        EXPECT_FALSE(pool.Analyse("crash").has_value());
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(pool.Analyse("A|x.html||").has_value());
    }
    unsetenv("FAKE_SCRIPTBOX_UNFILTERED");
    // Two helpers started, one notice; a crash is no forbidden call.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("without the system-call filter"), std::string::npos);
}

TEST_F(ScriptboxPoolTest, HelperThatSaysMoreThanAskedIsReplaced)
{
    ScriptboxPool pool(FakeScriptbox());
    // This document's answer decodes, but the helper sends more bytes after it.
    ASSERT_TRUE(pool.Analyse("trailing").has_value());
    // The unasked bytes must not be read as the next answer.
    const auto next = pool.Analyse("A|next.html||");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(UrlsOf(*next), std::vector<std::string>{"next.html"});
}

// Parameter for the unstartable cases: a readable test name and the program the pool is told to
// start.
struct Unstartable
{
    const char* name;
    const char* program;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const Unstartable& value, std::ostream* out)
{
    *out << value.name;
}

class UnstartableHelper : public ScriptboxPoolTest, public testing::WithParamInterface<Unstartable>
{
};

TEST_P(UnstartableHelper, IsReportedOnceAndAnalysisGoesOnWithout)
{
    // A short startTimeout makes the case whose program never greets fail quickly instead of after
    // the usual wait.
    auto options = FakeScriptbox(4);
    options.program = GetParam().program;
    options.startTimeout = 300ms;
    std::vector<std::string> reports;
    ScriptboxPool pool(options, [&](const std::string& message) { reports.push_back(message); });
    EXPECT_FALSE(pool.Analyse("A|x||").has_value());
    EXPECT_FALSE(pool.Analyse("A|x||").has_value());
    // After the failed start both documents fail and Available turns false, with only one report
    // for the two attempts.
    EXPECT_FALSE(pool.Available());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("script sandbox"), std::string::npos);
    EXPECT_EQ(pool.HelperCount(), 0u);
}

// Four ways a start can fail: no such file, a file that is not a program, a program that exits at
// once, and one that never sends a greeting; the lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(Programs, UnstartableHelper,
                         testing::Values(Unstartable{"Missing", "/nonexistent/fotorake-scriptbox"},
                                         Unstartable{"NotAProgram", "/etc/hostname"},
                                         Unstartable{"EndsAtOnce", "/bin/true"},
                                         Unstartable{"NeverGreets", "/bin/cat"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Runs `perThread` documents on each of `threads` threads at once; every answer must be the one for its
// own document, and the number of helpers is sampled throughout.
void RunConcurrently(ScriptboxPool& pool, int threads, int perThread, std::size_t allowedHelpers,
                     const std::function<std::string(const std::string& url)>& documentFor)
{
    std::atomic<bool> done = false;
    // Highest helper count the sampler saw during the run; only the sampler thread writes it.
    std::atomic<std::size_t> mostHelpers = 0;
    std::thread sampler(
        [&]
        {
            while (!done)
            {
                mostHelpers = std::max<std::size_t>(mostHelpers, pool.HelperCount());
                std::this_thread::sleep_for(1ms);
            }
        });
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < perThread; ++i)
                {
                    // Each document carries a URL unique to its thread and round, so an answer
                    // handed to the wrong thread counts as a mismatch.
                    const std::string url = "t" + std::to_string(t) + "-" + std::to_string(i) + ".html";
                    const auto answer = pool.Analyse(documentFor(url));
                    if (!answer || answer->entries.empty() || answer->entries[0].url != url)
                        ++mismatches;
                }
            });
    }
    for (auto& worker : workers)
        worker.join();
    // Set only after every worker has joined, so the sampler watched the whole run.
    done = true;
    sampler.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_LE(mostHelpers, allowedHelpers);
    // The cap must also hold after the run, once no document is in flight.
    EXPECT_LE(pool.HelperCount(), allowedHelpers);
}

TEST_F(ScriptboxPoolTest, SixteenThreadsGetTheirOwnAnswersFromRealHelpers)
{
    // Sixteen threads and at most sixteen real helpers; each document writes one link to its own
    // URL.
    ScriptboxPool pool(RealScriptbox(16));
    RunConcurrently(pool, 16, 4, 16,
                    [](const std::string& url)
                    { return "<script>document.write('<a href=\"" + url + "\">x</a>');</script>"; });
}

TEST_F(ScriptboxPoolTest, ThreadsWaitForAHelperWhenAllAreBusy)
{
    ScriptboxPool pool(FakeScriptbox(3));
    // Twelve threads share at most three helpers, so most requests must wait for a free one while
    // the count stays at three or below.
    RunConcurrently(pool, 12, 3, 3, [](const std::string& url) { return "A|" + url + "||\nsleep 5"; });
}
} // namespace
