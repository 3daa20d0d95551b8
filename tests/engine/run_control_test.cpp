/*
 * Drives whole crawl runs against the local test server and checks how each one ends: a pause, an
 * abort, a completion, a pause forced by low disk space, a pause whose state cannot be written,
 * and a log that cannot be created. Canned replies that hold after some bytes keep connections
 * busy, so a control call lands in the middle of a fetch. Each test that holds replies lets them
 * go at its end. After a pause, PausedQueue reads the saved files into a fresh link store and
 * drains it, so a test can compare the queue left behind with the links it expected.
 */
#include <chrono>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "model/picture_folder.h"
#include "tests/support/progress_doubles.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_pictures.h"
#include "tests/support/wait_for.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

// The links a pause file pair holds, read back into a fresh link store with the same tasks.
std::vector<std::string> PausedQueue(const RunHarness& run, std::size_t* visited = nullptr)
{
    // Fresh counters and a fresh store, so everything drained below comes from the files alone.
    // The run's own task list is set first, as the paused run had it.
    RunCounters counters;
    LinkStore links(counters);
    links.SetRunTasks(run.tasks);
    RecordingPauseLoad progress;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return void and cannot be used
    // in a function that returns a vector.
    EXPECT_EQ(links.LoadPauseState(run.pictureFolder / "Pause", progress), PauseLoadResult::Loaded);
    if (visited != nullptr)
        *visited = links.VisitedCount();
    // The store is set not stopped before links are drawn, as WritePauseState in the start tests
    // also does. The loop ends at the first record whose taskId is not positive.
    links.SetStopped(false);
    std::vector<std::string> urls;
    for (LinkRecord link = links.GetNextLink(); link.taskId > 0; link = links.GetNextLink())
        urls.push_back(link.url);
    return urls;
}

// Adds one img tag per target, inserted as given with no escaping. For {"a.bmp"} the page is
// <html><body>, then <img src="a.bmp"> and a newline, then </body></html>.
std::string PageLinking(const std::vector<std::string>& targets)
{
    std::string page = "<html><body>";
    for (const std::string& target : targets)
        page += "<img src=\"" + target + "\">\n";
    return page + "</body></html>";
}

class RunControlTest : public RunFixture
{
};

TEST_F(RunControlTest, PauseWithFiftyBusyConnectionsEndsWithinASecondAndLosesNoLink)
{
    constexpr int kPictures = 60;
    std::vector<std::string> names;
    for (int i = 0; i < kPictures; ++i)
    {
        names.push_back("/s/" + std::to_string(i) + ".bmp");
        // Each picture gets its own width, from 60 to 119, so no two bodies are alike. Every reply
        // holds after its first 9000 bytes.
        CannedReply stalled = TextReply(MakeBmp(60 + i, 60).bytes, "image/bmp");
        stalled.stallAfter = 9000;
        server.Route(names.back(), stalled);
    }
    server.Route("/s/", TextReply(PageLinking(names)));
    run.connections = 50;
    ASSERT_TRUE(run.Launch({server.Url("/s/")}));
    // Pausing only once all 50 connections are in the middle of a picture means every connection
    // has to give up a held fetch.
    ASSERT_TRUE(WaitFor([&] { return run.counters.activeConnections == 50; }, 20s));

    const auto asked = std::chrono::steady_clock::now();
    run.monitor.Pause();
    // A second pause while the first is under way must not end the run twice or show a second
    // message, as the counts below check.
    run.monitor.Pause();
    ASSERT_TRUE(run.observer.ended.WaitFor(5s));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    EXPECT_EQ(run.Finish(), RunEnd::Paused);

    EXPECT_EQ(run.observer.RunEndedCount(), 1);
    EXPECT_EQ(run.prompter.messages, std::vector<std::string>{"Download Paused."});
    // Every picture link is still to be fetched, and no part of a picture stayed behind.
    std::size_t visited = 0;
    EXPECT_EQ(PausedQueue(run, &visited).size(), static_cast<std::size_t>(kPictures));
    // 61 links were visited: the page and its 60 picture links. All 60 pictures are back in the
    // queue: the 50 that were cut off and the 10 that had not begun.
    EXPECT_EQ(visited, static_cast<std::size_t>(kPictures + 1));
    EXPECT_TRUE(run.StoredFiles().empty());
    EXPECT_TRUE(run.LogRows().empty());
    server.ReleaseStalls();
}

TEST_F(RunControlTest, StopInARetryPausePutsTheLinkBackAndAFinishedLinkStaysFinished)
{
    CannedReply broken = TextReply(MakeBmp(80, 80).bytes, "image/bmp");
    // The connection is cut after 10,000 bytes, so the picture fails partway and the run waits
    // before trying it again. The test pauses in that wait, and only the picture goes back to the
    // queue, not the page that was already read.
    broken.cutAfter = 10'000;
    server.Route("/r/", TextReply(PageLinking({"broken.bmp"})));
    server.Route("/r/broken.bmp", broken);
    run.options.delay = 5;
    run.connections = 2;
    ASSERT_TRUE(run.Launch({server.Url("/r/")}));
    ASSERT_TRUE(run.observer.retryPause.WaitFor(20s));

    run.monitor.Pause();
    EXPECT_EQ(run.Finish(), RunEnd::Paused);

    EXPECT_EQ(PausedQueue(run), std::vector<std::string>{server.Url("/r/broken.bmp")});
    EXPECT_TRUE(run.StoredFiles().empty());
    EXPECT_TRUE(run.LogRows().empty());
}

// One parameter per way a run can end. abort says whether the test aborts the run, and message is
// the single line the prompter must have shown.
struct EndCase
{
    bool abort;
    const char* message;
};

// gtest calls this to print a parameter in its output, so a case shows as abort or completion
// rather than as raw bytes.
void PrintTo(const EndCase& end, std::ostream* out)
{
    *out << (end.abort ? "abort" : "completion");
}

class RunEndTest : public RunControlTest, public ::testing::WithParamInterface<EndCase>
{
};

// A run that completes or is aborted leaves no pause state behind.
TEST_P(RunEndTest, DeletesThePauseFiles)
{
    WriteFileBytes(run.pictureFolder / kPauseVisitedFile, std::string(16, 'v'));
    WriteFileBytes(run.pictureFolder / kPauseQueueFile, std::string(4, '\0'));
    CannedReply page = TextReply("<html></html>");
    // For abort, the page holds after 4 bytes so the run is still busy when Abort is called. For
    // completion, the page arrives whole and the run ends on its own.
    if (GetParam().abort)
        page.stallAfter = 4;
    server.Route("/", page);

    ASSERT_TRUE(run.Launch({server.Url("/")}));
    if (GetParam().abort)
    {
        ASSERT_TRUE(WaitFor([&] { return run.counters.activeConnections == 1; }, 10s));
        run.monitor.Abort();
    }
    EXPECT_EQ(run.Finish(), GetParam().abort ? RunEnd::Aborted : RunEnd::Completed);

    EXPECT_EQ(run.prompter.messages, std::vector<std::string>{GetParam().message});
    EXPECT_FALSE(std::filesystem::exists(run.pictureFolder / kPauseVisitedFile));
    EXPECT_FALSE(std::filesystem::exists(run.pictureFolder / kPauseQueueFile));
    server.ReleaseStalls();
}

INSTANTIATE_TEST_SUITE_P(RunMonitor, RunEndTest,
                         ::testing::Values(EndCase{false, "Download Completed."}, EndCase{true, "Download Aborted."}));

TEST_F(RunControlTest, ShortDiskSpacePausesTheRunAndSavesItsState)
{
    CannedReply page = TextReply("<html></html>");
    page.stallAfter = 4;
    server.Route("/", page);
    // freeSpace is the limit of 20, and the replaced disk query always answers 19, which is below
    // it. The 10ms tick makes the monitor look often.
    run.options.freeSpace = 20;
    run.monitor.tick = 10ms;
    run.monitor.freeMegabytes = [](const std::filesystem::path&) { return std::optional<std::int64_t>(19); };

    ASSERT_TRUE(run.Launch({server.Url("/")}));
    EXPECT_EQ(run.Finish(10s), RunEnd::Paused);

    EXPECT_EQ(run.prompter.messages, std::vector<std::string>{"Free disk space is below the limit, download Paused."});
    EXPECT_EQ(PausedQueue(run), std::vector<std::string>{server.Url("/")});
    server.ReleaseStalls();
}

// The disk is looked at before each picture is stored, not only every sixth second: the picture is not
// stored, and its link waits in the pause state.
TEST_F(RunControlTest, ShortDiskSpaceFoundBeforeAPictureIsStoredPausesTheRun)
{
    server.Route("/", TextReply(PageLinking({"/a.bmp"})));
    server.Route("/a.bmp", TextReply(MakeBmp(120, 90).bytes, "image/bmp"));
    // One connection: the page is read to its end before its picture is fetched, so the pause cannot
    // catch the page midway and put it back.
    run.connections = 1;
    run.options.freeSpace = 20;
    // A one-hour tick keeps the periodic look from happening during the test, so the pause can
    // only come from the look made before the picture is stored.
    run.monitor.tick = 1h;
    run.monitor.freeMegabytes = [](const std::filesystem::path&) { return std::optional<std::int64_t>(19); };

    ASSERT_TRUE(run.Launch({server.Url("/")}));
    EXPECT_EQ(run.Finish(10s), RunEnd::Paused);

    EXPECT_EQ(run.prompter.messages, std::vector<std::string>{"Free disk space is below the limit, download Paused."});
    EXPECT_EQ(PausedQueue(run), std::vector<std::string>{server.Url("/a.bmp")});
    EXPECT_TRUE(run.StoredFiles().empty());
    EXPECT_TRUE(run.LogRows().empty());
    EXPECT_FALSE(std::filesystem::exists(run.pictureFolder / "Pause.reserve"));
}

TEST_F(RunControlTest, PauseThatCannotSaveItsStateSaysWhy)
{
    CannedReply page = TextReply("<html></html>");
    page.stallAfter = 4;
    server.Route("/", page);
    // A folder where the queue file belongs: it cannot be replaced, whoever runs the test.
    std::filesystem::create_directories(run.pictureFolder / kPauseQueueFile / "in-the-way");

    ASSERT_TRUE(run.Launch({server.Url("/")}));
    ASSERT_TRUE(WaitFor([&] { return run.counters.activeConnections == 1; }, 10s));
    run.monitor.Pause();
    EXPECT_EQ(run.Finish(), RunEnd::PausedUnsaved);

    ASSERT_EQ(run.prompter.messages.size(), 1u);
    EXPECT_TRUE(run.prompter.messages[0].starts_with("Download Paused, but the paused state could not be saved: "))
        << run.prompter.messages[0];
    // The message must carry the system's own text for the is_a_directory error, as
    // std::make_error_code gives it in the generic category.
    EXPECT_NE(run.prompter.messages[0].find(std::make_error_code(std::errc::is_a_directory).message()),
              std::string::npos)
        << run.prompter.messages[0];
    server.ReleaseStalls();
}

TEST_F(RunControlTest, EnoughDiskSpaceLetsTheRunComplete)
{
    server.Route("/", TextReply("<html></html>"));
    run.options.freeSpace = 20;
    run.monitor.tick = 10ms;
    run.monitor.freeMegabytes = [](const std::filesystem::path&) { return std::optional<std::int64_t>(21); };

    EXPECT_EQ(run.Crawl({server.Url("/")}), RunEnd::Completed);
}

TEST_F(RunControlTest, LogThatCannotBeCreatedAsksWhetherToRunWithoutIt)
{
    server.Route("/", TextReply("<html></html>"));
    std::filesystem::remove_all(run.pictureFolder);
    // Removing the picture folder and putting a file at its parent's path keeps the folder, and so
    // the error log, from being created.
    WriteFileBytes(run.pictureFolder.parent_path(), "a file where the folder should be");

    // With no answer scripted, the run does not start: the result is RunEnd::None and no request
    // reaches the server. Answering yes below runs the crawl without the log.
    EXPECT_EQ(run.Crawl({server.Url("/")}), RunEnd::None);
    EXPECT_EQ(run.prompter.questions,
              std::vector<std::string>{"Can't create the error log file. Do you want to continue?"});
    EXPECT_TRUE(server.Requests().empty());

    run.prompter.answers = {true};
    EXPECT_EQ(run.Crawl({server.Url("/")}), RunEnd::Completed);
    EXPECT_EQ(server.Requests().size(), 1u);
}
} // namespace
