/*
 * End-to-end tests of fotorake-cli crawl and run against local HTTP servers, each in a fresh
 * project from CliFixture. The JSON end figures are checked against what is on disk: listed
 * pictures, stored files, error log rows and pause files. Most tests pause a run by time, signal
 * or full disk, then resume or restart it in another process and check that the figures cover the
 * whole run. Exit statuses seen here are 0 for completed, 3 for paused or aborted, 4 when every
 * start address failed, 1 for a refused or failed run, and 2 for bad arguments. CountLogLines
 * sorts the lines of a --log by outcome.
 */
#include <csignal>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "model/picture_folder.h"
#include "tests/e2e/gallery_site.h"
#include "tests/e2e/served_galleries.h"
#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_pictures.h"
#include "tests/support/wait_for.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

class CliCrawl : public CliFixture
{
};

TEST_F(CliCrawl, HarvestsAGalleryAndItsCountersAgreeWithTheFiles)
{
    const ServedGallery gallery;
    const GallerySite& site = gallery.site;
    const HttpTestServer& server = gallery.server;

    const CliResult crawl = Cli({"crawl", server.Url("/index.html"), "--out", project, "--page-scope", "site",
                                 "--picture-scope", "site", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    EXPECT_NE(crawl.err.find("Download Completed."), std::string::npos);

    // The expected contents, duplicates, pages and failed paths come from the gallery's own
    // description. The figures are therefore checked against what the site serves, not only
    // against each other.
    const GallerySite::Expectation expect = site.Expect(-1);
    const std::multiset<std::string> listed = Listed();
    EXPECT_EQ(JsonText(crawl.out, "end"), "completed");
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), static_cast<long long>(expect.storedContents.size()));
    EXPECT_EQ(listed.size(), expect.storedContents.size());
    EXPECT_EQ(listed, StoredFiles());
    EXPECT_EQ(JsonNumber(crawl.out, "duplicatePictures"), expect.duplicates);
    EXPECT_EQ(JsonNumber(crawl.out, "pagesDownloaded"), expect.pages);
    // Each failed page or picture writes one error log row, so the two error figures together must
    // equal the rows.
    EXPECT_EQ(JsonNumber(crawl.out, "pageErrors") + JsonNumber(crawl.out, "pictureErrors"),
              static_cast<long long>(LogRows()));
    EXPECT_EQ(LogRows(), expect.failedPaths.size());
    // A completed run leaves nothing queued.
    EXPECT_EQ(JsonNumber(crawl.out, "pagesQueued"), 0);
    EXPECT_GT(JsonNumber(crawl.out, "bytesTotal"), 0);

    // Crawling the same address again continues its task: everything is there already.
    const CliResult again = Cli({"crawl", server.Url("/index.html"), "--out", project, "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(JsonNumber(again.out, "picturesDownloaded"), 0);
    EXPECT_EQ(Listed(), listed);
    const CliResult tasks = Cli({"task", "list", project});
    EXPECT_EQ(std::count(tasks.out.begin(), tasks.out.end(), '\n'), 3) << tasks.out; // header, root, one task
}

TEST_F(CliCrawl, PausedRunResumedInAnotherProcessEndsWithEveryPictureOnce)
{
    SlowGallery site;
    // Pausing after 2 seconds with 3 connections stops partway through the 30 pictures, which the
    // bounds below check.
    const CliResult first =
        Cli({"crawl", site.start, "--out", project, "--connections", "3", "--pause-after", "2", "--json"});
    ASSERT_EQ(first.exitCode, 3) << first.err;
    EXPECT_EQ(JsonText(first.out, "end"), "paused");
    EXPECT_NE(first.err.find("Download Paused."), std::string::npos);
    EXPECT_TRUE(Paused());
    const long long before = JsonNumber(first.out, "picturesDownloaded");
    EXPECT_GT(before, 0);
    EXPECT_LT(before, 30);
    // At the pause each of the 30 pictures is queued, stored or counted as a duplicate, so none is
    // lost or counted twice.
    EXPECT_EQ(JsonNumber(first.out, "picturesQueued") + before + JsonNumber(first.out, "duplicatePictures"), 30);

    const CliResult second = Cli({"run", project, "--resume", "--json"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(JsonText(second.out, "end"), "completed");
    // The end figures are the whole run's, the part before the pause included.
    EXPECT_EQ(JsonNumber(second.out, "picturesDownloaded"), 30);
    EXPECT_EQ(JsonNumber(second.out, "duplicatePictures"), 0);
    EXPECT_EQ(JsonNumber(second.out, "pagesDownloaded"), 1);
    EXPECT_FALSE(Paused());

    const std::multiset<std::string> listed = Listed();
    EXPECT_EQ(listed.size(), 30u);
    // Thirty names, all distinct: no picture was stored twice across the two processes.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 30u);
    EXPECT_EQ(listed, StoredFiles());
    // Only one request for the start page over both processes; the resumed run does not fetch it
    // again.
    EXPECT_EQ(site.StartPageRequests(), 1u);
}

// Failures come all through the run, so both parts of it write rows; each part is paused by itself.
TEST_F(CliCrawl, ResumedRunsKeepTheErrorLogRowsAndCountTheWholeRun)
{
    SlowGallery site(true);
    const CliResult first =
        Cli({"crawl", site.start, "--out", project, "--connections", "3", "--pause-after", "2", "--json"});
    ASSERT_EQ(first.exitCode, 3) << first.err;
    const long long firstErrors = JsonNumber(first.out, "pictureErrors");
    EXPECT_GT(firstErrors, 0);
    EXPECT_EQ(LogRows(), static_cast<std::size_t>(firstErrors));
    // Kept to check that the second part appends to the log instead of rewriting it.
    const std::string firstLog = ReadFileBytes(folder / kErrorLogFile);

    const CliResult second = Cli({"run", project, "--resume", "--pause-after", "2", "--json"});
    ASSERT_EQ(second.exitCode, 3) << second.err;
    // The second part reports the whole run so far, so its figure exceeds the first, and the log
    // holds one row for each error.
    const long long secondErrors = JsonNumber(second.out, "pictureErrors");
    EXPECT_GT(secondErrors, firstErrors);
    EXPECT_LT(secondErrors, 30);
    EXPECT_EQ(LogRows(), static_cast<std::size_t>(secondErrors));
    EXPECT_EQ(ReadFileBytes(folder / kErrorLogFile).substr(0, firstLog.size()), firstLog);
    EXPECT_GE(JsonNumber(second.out, "picturesDownloaded"), JsonNumber(first.out, "picturesDownloaded"));
    EXPECT_GT(JsonNumber(second.out, "bytesTotal"), JsonNumber(first.out, "bytesTotal"));
    // Elapsed time is summed over the parts. The second part ran about two seconds more, so the
    // total must be over a second beyond the first's.
    EXPECT_GT(JsonNumber(second.out, "elapsedMs"), JsonNumber(first.out, "elapsedMs") + 1000);

    const CliResult third = Cli({"run", project, "--resume", "--json"});
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(JsonNumber(third.out, "pictureErrors"), 30);
    EXPECT_EQ(JsonNumber(third.out, "picturesDownloaded"), 30);
    EXPECT_EQ(JsonNumber(third.out, "pagesDownloaded"), 1);
    EXPECT_EQ(LogRows(), 30u);
    // After completion the saved totals file is removed.
    EXPECT_FALSE(std::filesystem::exists(folder / "Pause.totals"));
    EXPECT_EQ(site.StartPageRequests(), 1u);
}

TEST_F(CliCrawl, RestartingAPausedRunDeletesItsStateAndStartsAgain)
{
    SlowGallery site(true);
    ASSERT_EQ(Cli({"crawl", site.start, "--out", project, "--pause-after", "1"}).exitCode, 3);
    ASSERT_TRUE(Paused());
    ASSERT_GT(LogRows(), 0u);

    const CliResult again = Cli({"run", project, "--restart", "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(std::filesystem::exists(folder / "Pause.totals"));
    // Two start page requests: the restart reads the page again instead of carrying on from the
    // saved state.
    EXPECT_EQ(site.StartPageRequests(), 2u);
    // A restarted run's log and figures are its own.
    EXPECT_EQ(LogRows(), 30u);
    EXPECT_EQ(JsonNumber(again.out, "pictureErrors"), 30);
    // Pictures the paused part already stored may now count as duplicates, so only the sum is
    // fixed at 30.
    EXPECT_EQ(JsonNumber(again.out, "picturesDownloaded") + JsonNumber(again.out, "duplicatePictures"), 30);
    EXPECT_EQ(Listed().size(), 30u);
}

TEST_F(CliCrawl, CtrlCPausesTheRunAndASecondOneAborts)
{
    SlowGallery site;
    auto pausing = Start({"crawl", site.start, "--out", project, "--json"});
    // Waits, for at most 20 seconds, until requests are flowing, so the signal lands mid-run.
    ASSERT_TRUE(WaitFor([&] { return site.server.Requests().size() > 3; }, 20s));
    pausing->Signal(SIGINT);
    const CliResult paused = pausing->Wait();
    EXPECT_EQ(paused.exitCode, 3) << paused.err;
    EXPECT_EQ(JsonText(paused.out, "end"), "paused");
    EXPECT_TRUE(Paused());

    auto aborting = Start({"run", project, "--resume", "--json"});
    ASSERT_TRUE(WaitFor([&] { return site.server.Requests().size() > 8; }, 20s));
    // Two presses, each received before the next is sent: signals of one kind that arrive together count once.
    aborting->Signal(SIGINT);
    aborting->Signal(SIGINT);
    const CliResult aborted = aborting->Wait();
    // An abort exits with the same status 3 as a pause. Only the end field tells them apart, and
    // an abort leaves no pause files to resume from.
    EXPECT_EQ(aborted.exitCode, 3) << aborted.err;
    EXPECT_EQ(JsonText(aborted.out, "end"), "aborted");
    EXPECT_NE(aborted.err.find("Download Aborted."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / kPauseVisitedFile));
    EXPECT_FALSE(std::filesystem::exists(folder / kPauseQueueFile));
    EXPECT_EQ(Listed(), StoredFiles());
}

TEST_F(CliCrawl, ResumeQuestionWithoutATerminalSaysWhatHappens)
{
    SlowGallery site;
    ASSERT_EQ(Cli({"crawl", site.start, "--out", project, "--pause-after", "1"}).exitCode, 3);
    ASSERT_TRUE(Paused());

    // Standard input is no terminal here: the paused run is restarted, and the user is told so.
    const CliResult restarted = Cli({"run", project});
    ASSERT_EQ(restarted.exitCode, 0) << restarted.err;
    EXPECT_NE(restarted.err.find("paused last run; with no terminal to ask, it is restarted"), std::string::npos)
        << restarted.err;
    EXPECT_EQ(site.StartPageRequests(), 2u);
    EXPECT_FALSE(Paused());

    const CliResult nothing = Cli({"run", project, "--resume"});
    // Status 2 marks the request itself as wrong, and no page is fetched.
    EXPECT_EQ(nothing.exitCode, 2);
    EXPECT_NE(nothing.err.find("This project has no paused run to resume."), std::string::npos) << nothing.err;
    EXPECT_EQ(site.StartPageRequests(), 2u);
}

TEST_F(CliCrawl, PauseWhoseStateCannotBeSavedFailsAndSaysWhy)
{
    SlowGallery site;
    // A folder where the queue file belongs: it cannot be replaced, whoever runs the test.
    std::filesystem::create_directories(folder / kPauseQueueFile / "in-the-way");

    const CliResult paused = Cli({"crawl", site.start, "--out", project, "--pause-after", "1", "--json"});
    // The pause is reached but saving it fails, so the run exits 1, and the message carries the
    // system's reason.
    EXPECT_EQ(paused.exitCode, 1) << paused.err;
    EXPECT_NE(paused.err.find("Download Paused, but the paused state could not be saved: Is a directory."),
              std::string::npos)
        << paused.err;
}

// A full disk pauses the run before any picture fails to be written, with whole pause files; the
// project copied to a larger disk resumes to the same pictures as a run that was never interrupted.
TEST_F(CliCrawl, FullDiskPausesEarlyWithWholePauseFilesAndResumesElsewhere)
{
    // A 3m disk is mounted for the test; where that cannot be done, the test is skipped with the
    // reason.
    const SmallDisk small(dir / "small", "3m");
    if (!small.Mounted())
        GTEST_SKIP() << small.Reason();
    HttpTestServer server;
    // Twenty-four bitmaps, each one pixel wider than the last, so every picture has its own
    // content.
    std::string page = "<html><body>";
    for (int i = 0; i < 24; ++i)
    {
        const std::string path = "/big/" + std::to_string(i) + ".bmp";
        server.Route(path, TextReply(MakeBmp(220 + i, 220).bytes, "image/bmp"));
        page += "<img src=\"" + path + "\">";
    }
    server.Route("/big/index.html", TextReply(page + "</body></html>"));
    const std::string start = server.Url("/big/index.html");
    // DOWNLOAD/FREESPACE is set to 1 before crawling; the run must then pause with the free disk
    // space message.
    ASSERT_EQ(Cli({"options", "DOWNLOAD/FREESPACE=1"}).exitCode, 0);
    const std::filesystem::path smallProject = dir / "small" / "g.FRP";
    const std::filesystem::path smallFolder = dir / "small" / "g.files";

    const CliResult full = Cli({"crawl", start, "--out", smallProject.string(), "--connections", "2", "--json"});
    ASSERT_EQ(full.exitCode, 3) << full.err;
    EXPECT_NE(full.err.find("Free disk space is below the limit, download Paused."), std::string::npos) << full.err;
    const long long stored = JsonNumber(full.out, "picturesDownloaded");
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 24);
    // No picture failed to be written, so the pause came before any write failed.
    EXPECT_EQ(ReadFileBytes(smallFolder / kErrorLogFile).find("Can't write local file"), std::string::npos);
    const std::string visited = ReadFileBytes(smallFolder / kPauseVisitedFile);
    const std::string queue = ReadFileBytes(smallFolder / kPauseQueueFile);
    // The visited file must be exactly 16 × 25 = 400 bytes.
    EXPECT_EQ(visited.size(), 16u * 25);
    ASSERT_GE(queue.size(), 4u);
    // The first four bytes are read as a little-endian count. The fourth byte is widened to 32
    // bits before the shift by 24, because a byte of 128 or more shifted as int would overflow.
    // For example, bytes 05 00 00 00 give 5 queued, so the file must be 4 + 844 × 5 = 4224 bytes.
    const std::uint32_t queued = static_cast<unsigned char>(queue[0]) | static_cast<unsigned char>(queue[1]) << 8 |
                                 static_cast<unsigned char>(queue[2]) << 16 |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(queue[3])) << 24;
    EXPECT_EQ(queue.size(), 4 + 844u * queued);
    // Whatever was not stored is still queued, so the two add up to the 24 pictures.
    EXPECT_EQ(static_cast<long long>(queued) + stored, 24);
    EXPECT_FALSE(std::filesystem::exists(smallFolder / "Pause.reserve"));

    // The project file and its folder are copied to the fixture's own project on the larger disk,
    // and the run resumes there.
    std::filesystem::copy_file(smallProject, project);
    std::filesystem::copy(smallFolder, folder, std::filesystem::copy_options::recursive);
    const CliResult resumed = Cli({"run", project, "--resume", "--json"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    // The resumed total includes the pictures stored before the pause.
    EXPECT_EQ(JsonNumber(resumed.out, "picturesDownloaded"), 24);

    const std::string other = (dir / "other.FRP").string();
    // An uninterrupted crawl of the same site into another project gives the names the resumed
    // project must list.
    ASSERT_EQ(Cli({"crawl", start, "--out", other}).exitCode, 0);
    const CliResult uninterrupted = Cli({"pictures", other, "--format", "json"});
    EXPECT_EQ(Listed(), ListedNames(uninterrupted.out));
    EXPECT_EQ(Listed(), StoredFiles());
}

TEST_F(CliCrawl, RunRefusesAProjectWithoutEnabledTasksAndBadOptions)
{
    ASSERT_EQ(Cli({"new", project}).exitCode, 0);
    const CliResult empty = Cli({"run", project});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("There are no enabled tasks in this project,please new or enable a task first."),
              std::string::npos);

    // Each is an argument error with exit 2: --resume together with --restart, zero connections, a
    // negative delay, a retry count that is not a number, and a crawl with no --out.
    const std::vector<std::vector<std::string>> wrong = {
        {"run", project, "--resume", "--restart"}, {"run", project, "--connections", "0"},
        {"run", project, "--delay", "-1"},         {"run", project, "--retry", "many"},
        {"crawl", "http://127.0.0.1:9/"},
    };
    for (const auto& arguments : wrong)
        EXPECT_EQ(Cli(arguments).exitCode, 2) << arguments[2];
}
// Lines of a --log: each outcome's lines counted by the words that start it.
struct LogCounts
{
    long long pages = 0;
    long long stored = 0;
    long long duplicates = 0;
    long long filtered = 0;
    long long errors = 0;
    long long notTaken = 0; // links never fetched, or whose answer was no kind taken
    // The names after "stored as ", compared below with the project's list of pictures.
    std::multiset<std::string> storedNames;
};

LogCounts CountLogLines(const std::string& text)
{
    LogCounts counts;
    // time, status, bytes, URL, outcome
    const std::regex line(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\t(\d+|-)\t(\d+)\t([^\t\n]+)\t([^\t\n]+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
    {
        // Outcomes are told apart by their first words. Any other outcome fails the test, so a new
        // kind of log line needs its own branch here.
        const std::string outcome = (*it)[5];
        if (outcome.starts_with("page with "))
            ++counts.pages;
        else if (outcome.starts_with("stored as "))
        {
            ++counts.stored;
            // "stored as " is 10 characters, so the rest of the outcome is the stored name.
            counts.storedNames.insert(outcome.substr(10));
        }
        else if (outcome == "duplicate")
            ++counts.duplicates;
        else if (outcome.starts_with("filtered by "))
            ++counts.filtered;
        else if (outcome.starts_with("error: "))
            ++counts.errors;
        else if (outcome.starts_with("not taken ("))
            ++counts.notTaken;
        else
            ADD_FAILURE() << "unknown outcome: " << outcome;
    }
    return counts;
}

TEST_F(CliCrawl, LinkLogHasOneLinePerFinishedLinkAgreeingWithTheCounters)
{
    const ServedGallery gallery;
    const HttpTestServer& server = gallery.server;
    const CliResult profile = Cli({"profile", "add", "NoBmp", "getBmp=0"});
    ASSERT_EQ(profile.exitCode, 0) << profile.err;
    // profile add prints the new profile's id on its first line.
    const std::string profileId = profile.out.substr(0, profile.out.find('\n'));

    const std::string logFile = (dir / "links.log").string();
    // --log - writes the log lines to stderr, which CountLogLines reads below.
    const CliResult crawl = Cli({"crawl", server.Url("/index.html"), "--out", project, "--picture-scope", "site",
                                 "--profile", profileId, "--log", "-", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    const LogCounts counts = CountLogLines(crawl.err);
    EXPECT_EQ(counts.pages, JsonNumber(crawl.out, "pagesDownloaded"));
    EXPECT_EQ(counts.stored, JsonNumber(crawl.out, "picturesDownloaded"));
    EXPECT_EQ(counts.duplicates, JsonNumber(crawl.out, "duplicatePictures"));
    EXPECT_EQ(counts.filtered, JsonNumber(crawl.out, "picturesFiltered"));
    EXPECT_EQ(counts.errors, JsonNumber(crawl.out, "pageErrors") + JsonNumber(crawl.out, "pictureErrors"));
    // Every link not taken is counted under one reason; those not covered by the lines above have their own.
    long long reasons = 0;
    for (const char* reason :
         {"kind", "profile", "scope", "filter", "robots", "duplicate", "level", "harvested", "preview"})
        reasons += JsonNumber(crawl.out, reason);
    // Duplicates and filtered links have lines of their own, and robotsRefused is taken out too;
    // what remains must match the not-taken lines.
    EXPECT_EQ(counts.notTaken, reasons - counts.duplicates - counts.filtered - JsonNumber(crawl.out, "robotsRefused"));
    EXPECT_GT(counts.notTaken, 0) << "the gallery's pages link each other";
    EXPECT_GT(counts.pages, 0);
    EXPECT_GT(counts.errors, 0) << "the gallery has links that lead nowhere";
    EXPECT_EQ(counts.storedNames, Listed());

    // A file log is appended to; a second crawl of the same site adds one line per link it finished.
    ASSERT_EQ(Cli({"crawl", server.Url("/index.html"), "--out", project, "--log", logFile}).exitCode, 0);
    // The first crawl did not write this file, so these are only the second crawl's lines.
    // Everything is already stored, so it stores nothing.
    const LogCounts again = CountLogLines(ReadFileBytes(logFile));
    EXPECT_EQ(again.stored, 0);
    EXPECT_GT(again.duplicates + again.pages, 0);
}

TEST_F(CliCrawl, ANewCrawlFollowsEveryLevelOfItsSiteAndNoOtherHost)
{
    HttpTestServer elsewhere;
    elsewhere.Route("/away.html", TextReply("<html><img src=\"/far.png\"></html>"));
    elsewhere.Route("/far.png", TextReply(MakePng(40, 40, 2, 8).bytes, "image/png"));
    HttpTestServer server;
    // "localhost" is another host than 127.0.0.1.
    const std::string away = "http://localhost:" + std::to_string(elsewhere.Port()) + "/away.html";
    server.Route("/index.html", TextReply("<html><a href=\"/next.html\">next</a><a href=\"" + away +
                                          "\">away</a><img src=\"/here.png\"></html>"));
    server.Route("/next.html", TextReply("<html><a href=\"/last.html\">last</a></html>"));
    server.Route("/last.html", TextReply("<html><img src=\"/deep.png\"></html>"));
    server.Route("/here.png", TextReply(MakePng(30, 30, 2, 8).bytes, "image/png"));
    server.Route("/deep.png", TextReply(MakePng(31, 31, 2, 8).bytes, "image/png"));

    const CliResult crawl = Cli({"crawl", server.Url("/index.html"), "--out", project, "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    // The link to localhost is never followed, though it reaches a server on this machine.
    EXPECT_EQ(elsewhere.Requests().size(), 0u);
    // index, next and last: the crawl follows links two levels below its start page.
    EXPECT_EQ(JsonNumber(crawl.out, "pagesDownloaded"), 3) << "every level of the site is followed";
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 2);

    const CliResult tasks = Cli({"task", "list", project, "--format", "json"});
    // The task created by crawl keeps levels -1 with these page and picture scopes.
    EXPECT_NE(tasks.out.find("\"levels\":-1,\"pageScope\":1,\"pictureScope\":2"), std::string::npos) << tasks.out;
}

TEST_F(CliCrawl, ExitStatusTellsCompletedFromNothingFetched)
{
    HttpTestServer server;
    // Stopping the server after reading its port gives an address the crawl fails to fetch.
    const int closedPort = server.Port();
    server.Stop();
    const CliResult nothing = Cli(
        {"crawl", "http://127.0.0.1:" + std::to_string(closedPort) + "/", "--out", project, "--retry", "1", "--json"});
    // Status 4 tells a run that completed with no start address fetched apart from one that
    // completed with results, though end is "completed" in both.
    EXPECT_EQ(nothing.exitCode, 4) << nothing.err;
    EXPECT_EQ(JsonText(nothing.out, "end"), "completed");
    EXPECT_EQ(JsonNumber(nothing.out, "pageErrors"), 1);
    EXPECT_NE(nothing.err.find("Download Completed."), std::string::npos);
    EXPECT_NE(nothing.err.find("every start address failed"), std::string::npos);

    // --format json before the command makes the final status appear as JSON on stderr.
    const CliResult json = Cli({"--format", "json", "run", project, "--retry", "1"});
    EXPECT_EQ(json.exitCode, 4);
    EXPECT_NE(json.err.find("\"status\":4}"), std::string::npos) << json.err;
}

TEST_F(CliCrawl, TermAndHangupPauseLikeCtrlC)
{
    SlowGallery site;
    const std::vector<std::pair<int, std::vector<std::string>>> runs = {
        {SIGTERM, {"crawl", site.start, "--out", project, "--json"}},
        {SIGHUP, {"run", project, "--resume", "--json"}},
    };
    for (const auto& [signal, arguments] : runs)
    {
        // Counted before each run, so the wait below needs new requests from this run.
        const std::size_t before = site.server.Requests().size();
        auto running = Start(arguments);
        ASSERT_TRUE(WaitFor([&] { return site.server.Requests().size() > before + 3; }, 20s));
        running->Signal(signal);
        const CliResult paused = running->Wait();
        EXPECT_EQ(paused.exitCode, 3) << signal << ": " << paused.err;
        EXPECT_EQ(JsonText(paused.out, "end"), "paused") << signal;
        EXPECT_TRUE(Paused()) << signal;
    }
    const CliResult rest = Cli({"run", project, "--resume", "--json"});
    ASSERT_EQ(rest.exitCode, 0) << rest.err;
    const std::multiset<std::string> listed = Listed();
    EXPECT_EQ(listed.size(), 30u);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 30u);
    EXPECT_EQ(listed, StoredFiles());
}

TEST_F(CliCrawl, WithoutATerminalAProgressLineComesEveryTenSeconds)
{
    SlowGallery site;
    // One connection through thirty slow pictures: longer than the pause after twelve seconds.
    const CliResult run = Cli({"crawl", site.start, "--out", project, "--connections", "1", "--pause-after", "12"});
    ASSERT_EQ(run.exitCode, 3) << run.err;
    // Group 1 is the seconds of the elapsed mm:ss. With one line every ten seconds, a run paused
    // at 12 seconds prints only the one at 00:10.
    const std::regex progress(
        R"(pages \d+/\d+ · pictures \d+/\d+.* · \d\d:(\d\d)(, about [\d:]+ left)? · errors \d+ · \d+/1 connections)");
    std::vector<int> seconds;
    for (auto it = std::sregex_iterator(run.err.begin(), run.err.end(), progress); it != std::sregex_iterator(); ++it)
        seconds.push_back(std::stoi((*it)[1]));
    ASSERT_EQ(seconds.size(), 1u) << run.err;
    EXPECT_EQ(seconds[0], 10);
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << "nothing is drawn in place without a terminal";

    // --quiet drops the progress lines, even in a run that lasts past ten seconds.
    const CliResult quiet = Cli({"--quiet", "run", project, "--resume", "--pause-after", "11"});
    EXPECT_EQ(quiet.err.find("pages "), std::string::npos) << quiet.err;
}

TEST_F(CliCrawl, ASecondRunOfAProjectIsRefusedWhileReadersGoOn)
{
    SlowGallery site;
    auto first = Start({"crawl", site.start, "--out", project, "--json"});
    ASSERT_TRUE(WaitFor([&] { return site.server.Requests().size() > 2; }, 20s));

    // While the first run holds the project, every command that writes it is refused with exit 1.
    // The message names the holding process.
    for (const std::vector<std::string>& writer : {std::vector<std::string>{"run", project, "--resume"},
                                                   {"crawl", site.start, "--out", project},
                                                   {"task", "add", project, "http://127.0.0.1:9/"},
                                                   {"db", "optimize", project},
                                                   {"check", project}})
    {
        const CliResult refused = Cli(writer);
        EXPECT_EQ(refused.exitCode, 1) << writer[0];
        EXPECT_NE(refused.err.find("is in use by process "), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("(fotorake-cli)"), std::string::npos) << refused.err;
    }
    // Readers are not blocked by the running crawl.
    EXPECT_EQ(Cli({"pictures", project}).exitCode, 0);
    EXPECT_EQ(Cli({"task", "list", project}).exitCode, 0);
    EXPECT_EQ(Cli({"search", project, "--url", "slow"}).exitCode, 0);

    first->Signal(SIGINT);
    EXPECT_EQ(first->Wait().exitCode, 3);
    // The kernel let go of the lock with the process.
    EXPECT_EQ(Cli({"task", "add", project, "http://127.0.0.1:9/"}).exitCode, 0);
}

} // namespace
