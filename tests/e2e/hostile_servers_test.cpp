/*
 * Runs the CLI against a local HttpTestServer whose routes misbehave: they trickle, stay silent,
 * stall, redirect without end, send broken framing or odd statuses. The HostileServer fixture
 * times each crawl and sends its link log to standard error. The free helpers build the canned
 * replies and read outcomes and statuses back out of that tab-separated log. SilentReply and
 * StallingFirstTime decide when a reply is let out. Tests that leave replies held call Release or
 * ReleaseStalls once the CLI has returned. Several tests pause a run with --pause-after and resume
 * it with "run --resume" on the fixture's same project and picture folder.
 */
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/harvested_address_file.h"
#include "model/picture_folder.h"
#include "tests/e2e/gallery_page.h"
#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

// Runs of fotorake-cli against servers that misbehave: each run ends in bounded time, every link it
// loses is logged with its reason, and what robots.txt or the scope refuses is never requested.
namespace
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::Contains;
using ::testing::StartsWith;

// Adds to CliFixture (project, folder, dir, Cli) a timed crawl and a reader for the error log in
// the picture folder.
class HostileServer : public CliFixture
{
protected:
    // Tests search this text for a reason in quotes, such as "\"Too many redirects\"", or count
    // its rows through LogRows.
    [[nodiscard]] std::string ErrorLog() const { return ReadFileBytes(folder / kErrorLogFile); }

    // A crawl of one start page with its link log on standard error, and how long it took.
    [[nodiscard]] CliResult Crawl(const std::string& start, std::vector<std::string> options = {})
    {
        // "--log -" writes the link log to standard error, where Outcomes and LoggedStatus parse
        // it. "--json" puts the summary on standard output for JsonNumber.
        std::vector<std::string> arguments = {"crawl", start, "--out", project, "--json", "--log", "-"};
        // A test's own flags follow the fixed ones.
        arguments.insert(arguments.end(), options.begin(), options.end());
        // Only the CLI call is timed, so the helper's argument building does not count toward the
        // bounds the tests check.
        const auto began = Clock::now();
        CliResult result = Cli(arguments);
        took = Clock::now() - began;
        return result;
    }

    // Overwritten by each Crawl, so a test that crawls twice sees only the last run's duration.
    Clock::duration took{};
};

CannedReply Png(int width)
{
    // Tests give each picture its own width (31, 32, …), so no two served pictures have the same
    // bytes.
    return TextReply(MakePng(width, 20, 2, 8).bytes, "image/png");
}

CannedReply Status(int status, HeaderList headers = {})
{
    // The body is a tiny page holding the status number, so an error reply still carries a body.
    CannedReply reply = TextReply("<html>" + std::to_string(status) + "</html>");
    reply.status = status;
    // Replaces whatever headers TextReply put in the reply with exactly the given list.
    reply.headers = std::move(headers);
    return reply;
}

// The outcomes the link log gives the URL, in order (a redirection's body is analysed under its target
// too, so an address may have more than one).
std::vector<std::string> Outcomes(const std::string& log, const std::string& url)
{
    // Collects every match, not just the first, because a redirection target can be logged once
    // for itself and once for the body it carried.
    std::vector<std::string> outcomes;
    // Tabs on both sides keep "/r/2" from matching a line for "/r/20".
    const std::string marker = "\t" + url + "\t";
    // Searching again from at + 1 finds the next occurrence and cannot loop on the same one.
    for (std::size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
    {
        const std::size_t start = at + marker.size();
        outcomes.push_back(log.substr(start, log.find('\n', start) - start));
    }
    return outcomes;
}

// The status column of the link log's first line for the URL, or empty.
std::string LoggedStatus(const std::string& log, const std::string& url)
{
    const std::size_t at = log.find("\t" + url + "\t");
    if (at == std::string::npos)
        return {};
    // On the first line rfind returns npos, and npos + 1 wraps to 0, the start of the log.
    const std::size_t lineStart = log.rfind('\n', at) + 1;
    // The status is the second tab-separated column: the text between the line's first and second
    // tab.
    const std::size_t statusStart = log.find('\t', lineStart) + 1;
    return log.substr(statusStart, log.find('\t', statusStart) - statusStart);
}

// A style sheet naming one picture.
CannedReply SheetOf(const std::string& picture)
{
    return TextReply("body { background: url(" + picture + ") }", "text/css");
}

// The body holds no picture, so any picture a crawl finds on such a page comes from its sheets.
std::string PageWithSheets(const std::vector<std::string>& sheets)
{
    std::string page = "<html><head>";
    for (const std::string& sheet : sheets)
        page += "<link rel=\"stylesheet\" href=\"" + sheet + "\">";
    return page + "</head><body>text</body></html>";
}

// A JPEG whose frame header lies behind `commentBytes` of comment segments, as behind a camera's EXIF.
std::string JpegBehindComments(int width, int height, std::size_t commentBytes)
{
    // The comment segments go right after the first two bytes, the JPEG start-of-image marker, so
    // they come before the frame header.
    const std::string jpeg = MakeJpeg(width, height).bytes;
    std::string comments;
    // Whole segments are added until the payload reaches commentBytes. For 130,000, each segment
    // adds 65,002 bytes, so two segments give 130,004. For zero, the JPEG comes back unchanged.
    while (comments.size() < commentBytes)
    {
        // A JPEG segment length is 16 bits and counts its own two length bytes. 65,000 fits, and
        // leaves 64,998 filler bytes.
        const std::size_t length = 65'000;
        // FF FE is the comment marker, followed by the big-endian length.
        comments += "\xFF\xFE";
        comments += static_cast<char>((length >> 8) & 0xFF);
        comments += static_cast<char>(length & 0xFF);
        comments += std::string(length - 2, 'c');
    }
    return jpeg.substr(0, 2) + comments + jpeg.substr(2);
}

// A reply handler that answers only once the guard lets it or goes (before its server does): until
// then the connection is open and not a byte of the reply is sent.
class SilentReply
{
public:
    // The shared_future is made once, so every handler copy waits on this one promise.
    SilentReply() : released_(release_.get_future().share()) {}
    // Declared after its server in the tests, so it is destroyed first. A handler still blocked in
    // wait then returns before the server shuts down.
    ~SilentReply() { Release(); }
    // Not copyable: two owners would each try to satisfy the same promise.
    SilentReply(const SilentReply&) = delete;
    SilentReply& operator=(const SilentReply&) = delete;

    [[nodiscard]] ReplyHandler Handler(CannedReply reply) const
    {
        // The handler holds its own copy of the shared_future, which keeps the shared state alive
        // even after this object is gone.
        return [released = released_, reply](const RecordedRequest&)
        {
            // Blocks the request's handling until Release is called; the client receives nothing
            // meanwhile.
            released.wait();
            return reply;
        };
    }
    void Release()
    {
        // A promise can be satisfied only once; a second set_value throws std::future_error. The
        // flag lets a test call Release and the destructor call it again.
        if (!done_)
            release_.set_value();
        done_ = true;
    }

private:
    std::promise<void> release_;
    std::shared_future<void> released_;
    bool done_ = false;
};

// A reply that stalls before its body the first time it is asked for, and comes whole afterwards: with
// one connection, a run paused while it stalls keeps everything found so far in its pause state.
ReplyHandler StallingFirstTime(CannedReply reply, std::shared_ptr<std::atomic<int>> asked)
{
    // The counter is shared through shared_ptr, so the handler and the test both see the same
    // count however long the server keeps the handler.
    return [reply, asked](const RecordedRequest&)
    {
        // Copying leaves the captured reply whole, so every later answer comes unstalled.
        CannedReply answer = reply;
        // The increment returns the new value, so only the call that makes it 1 stalls.
        if (++*asked == 1)
            answer.stallAfter = 0;
        return answer;
    };
}

// How often the server was asked for exactly this target (path and query).
std::size_t TimesAsked(const HttpTestServer& server, const std::string& target)
{
    std::size_t times = 0;
    // Compares the full target, query included, so two addresses with one path but different
    // queries are counted apart.
    for (const RecordedRequest& request : server.Requests())
        times += request.target == target ? 1 : 0;
    return times;
}

// ---- Hangs ----

TEST_F(HostileServer, RobotsTxtTricklingInEndsAtItsDeadlineAndRefusesTheHost)
{
    HttpTestServer server;
    // 200 bytes at one byte a second would take 200 s, far beyond the 45 s bound checked below.
    CannedReply trickle = TextReply(std::string(200, '#'), "text/plain");
    trickle.pieceSize = 1;
    trickle.pieceDelay = 1000ms;
    server.Route("/robots.txt", trickle);
    server.Route("/index.html", TextReply(PageOf({"/a.png"})));

    const CliResult crawl = Crawl(server.Url("/index.html"), {"--retry", "1"});
    EXPECT_LT(took, 45s);
    // Only robots.txt is asked for: with it unreachable, the start page itself is never requested.
    EXPECT_EQ(server.RequestedPaths(), (std::multiset<std::string>{"/robots.txt"}));
    EXPECT_THAT(Outcomes(crawl.err, server.Url("/index.html")), Contains("refused: robots.txt unreachable"))
        << crawl.err;
    // The error log keeps the same reason, in quotes.
    EXPECT_NE(ErrorLog().find("\"robots.txt unreachable\""), std::string::npos) << ErrorLog();
}

TEST_F(HostileServer, RobotsTxtThatNeverSendsItsHeadersRefusesTheHostWithinTheDeadline)
{
    HttpTestServer server;
    SilentReply silent;
    server.Route("/robots.txt", silent.Handler(TextReply("User-agent: *\nDisallow:\n", "text/plain")));
    server.Route("/index.html", TextReply(PageOf({"/a.png"})));

    // "--retry 1" keeps the deadline from being spent again on further tries.
    const CliResult crawl = Crawl(server.Url("/index.html"), {"--retry", "1"});
    // Lets the held handler return now that the CLI has ended.
    silent.Release();
    EXPECT_LT(took, 45s) << "the robots.txt deadline is 30 s";
    EXPECT_EQ(server.RequestedPaths(), (std::multiset<std::string>{"/robots.txt"}));
    EXPECT_THAT(Outcomes(crawl.err, server.Url("/index.html")), Contains("refused: robots.txt unreachable"))
        << crawl.err;
}

TEST_F(HostileServer, HugeCrawlDelayIsCappedAndSaidOnce)
{
    HttpTestServer server;
    // The parser reads 1e20 as a number; the expected message below prints it as 1e+20.
    server.Route("/robots.txt", TextReply("User-agent: *\nCrawl-delay: 1e20\n", "text/plain"));
    server.Route("/index.html", TextReply(PageOf({"/a.png", "/b.png"})));
    server.Route("/a.png", Png(31));
    server.Route("/b.png", Png(32));

    // The run is paused long before the next request would be due.
    const CliResult crawl = Crawl(server.Url("/index.html"), {"--pause-after", "2"});
    // 3 is the exit code these tests expect from a paused run.
    EXPECT_EQ(crawl.exitCode, 3) << crawl.err;
    const std::string said = "asks for a Crawl-delay of 1e+20 s; 60 s is kept.";
    // The exact wording of the capped delay, which must appear once and only once.
    const std::size_t first = crawl.err.find(said);
    EXPECT_NE(first, std::string::npos) << crawl.err;
    // A second search starting past the first match must fail, so the message is not repeated.
    EXPECT_EQ(crawl.err.find(said, first + 1), std::string::npos) << crawl.err;
    // The start page is never requested: the 60 s delay is still running after robots.txt when the
    // run is paused.
    EXPECT_EQ(server.RequestedPaths(), (std::multiset<std::string>{"/robots.txt"}));
}

TEST_F(HostileServer, EndlessRedirectionChainStopsAfterTwentyAndIsLogged)
{
    HttpTestServer server;
    std::vector<std::string> hops;
    // Routes /r/0 to /r/40 each point one further, so the chain outlasts any limit under 41. /r/41
    // has no route.
    for (int i = 0; i <= 40; ++i)
        server.Route("/r/" + std::to_string(i), RedirectReply(302, "/r/" + std::to_string(i + 1)));
    // The first list holds pictures and the second page links, so /r/0 is followed as a page.
    server.Route("/index.html", TextReply(PageOf({}, {"/r/0"})));

    const CliResult crawl = Crawl(server.Url("/index.html"), {"--ignore-robots"});
    EXPECT_EQ(crawl.exitCode, 0) << crawl.err;
    std::size_t asked = 0;
    for (const RecordedRequest& request : server.Requests())
        asked += request.Path().starts_with("/r/") ? 1 : 0;
    // /r/0 plus the twenty redirections to /r/1 … /r/20. The twenty-first Location (/r/21) is
    // never asked for, and the error is logged under /r/20.
    EXPECT_EQ(asked, 21u) << "the first request and twenty redirections";
    EXPECT_THAT(Outcomes(crawl.err, server.Url("/r/20")), Contains("error: Too many redirects")) << crawl.err;
    EXPECT_NE(ErrorLog().find("\"Too many redirects\""), std::string::npos);
}

TEST_F(HostileServer, SheetsThatNeverAnswerCostOnePageOneTimeout)
{
    HttpTestServer server;
    std::vector<std::string> sheets;
    // Ten sheets answer with headers and then stall before any body byte; /never.png has no route.
    for (int i = 0; i < 10; ++i)
    {
        CannedReply silent = SheetOf("/never.png");
        silent.stallAfter = 0;
        sheets.push_back("/silent" + std::to_string(i) + ".css");
        server.Route(sheets.back(), silent);
    }
    // The one working sheet comes last, after all the silent ones.
    sheets.push_back("/good.css");
    server.Route("/good.css", SheetOf("/good.png"));
    server.Route("/good.png", Png(31));
    server.Route("/index.html", TextReply(PageWithSheets(sheets)));

    const CliResult crawl = Crawl(server.Url("/index.html"), {"--ignore-robots", "--timeout", "5"});
    // The stalled connections are let go only after the CLI has returned.
    server.ReleaseStalls();
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    // Each silent sheet would use up the 5 s timeout; the 20 s bound fails if they are waited on
    // one after another.
    EXPECT_LT(took, 20s) << "ten silent sheets in turn would take 50 s";
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 1);
}

TEST_F(HostileServer, PauseWhileASheetLoadsKeepsThePageForTheResume)
{
    HttpTestServer server;
    std::atomic<int> asked{0};
    server.Route("/slow.css",
                 [&asked](const RecordedRequest&)
                 {
                     CannedReply sheet = SheetOf("/from-sheet.png");
                     // Only the first request of the sheet stalls, so the resumed run's request
                     // gets it whole.
                     if (++asked == 1)
                         sheet.stallAfter = 0;
                     return sheet;
                 });
    server.Route("/from-sheet.png", Png(31));
    server.Route("/index.html", TextReply(PageWithSheets({"/slow.css"})));

    const CliResult paused = Crawl(server.Url("/index.html"), {"--ignore-robots", "--pause-after", "2"});
    server.ReleaseStalls();
    ASSERT_EQ(paused.exitCode, 3) << paused.err;
    // The sheet was asked for exactly once before the pause. Its picture can then only come from
    // the resumed run reading the page kept in the pause state.
    ASSERT_EQ(asked, 1);

    const CliResult resumed = Cli({"run", project, "--resume", "--ignore-robots", "--json"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_EQ(JsonNumber(resumed.out, "picturesDownloaded"), 1);
    EXPECT_EQ(Listed().size(), 1u);
}

TEST_F(HostileServer, HarvestedFileReplacedByAFifoIsDamagedNotABlock)
{
    HttpTestServer server;
    server.Route("/index.html", TextReply(PageOf({"/a.png"})));
    server.Route("/a.png", Png(31));
    // A first crawl creates the project and its harvested-address file.
    ASSERT_EQ(Crawl(server.Url("/index.html"), {"--ignore-robots"}).exitCode, 0);
    const std::filesystem::path fifo = dir / "fifo";
    // Opening a FIFO for reading blocks until a writer appears, so following this link would hang
    // the run.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::remove(folder / kHarvestedAddressFile);
    // The harvested-address file becomes a symbolic link to the FIFO.
    std::filesystem::create_symlink(fifo, folder / kHarvestedAddressFile);

    const auto began = Clock::now();
    const CliResult run = Cli({"run", project, "--update", "--ignore-robots", "--json"});
    // The time bound shows the link is not opened and waited on.
    EXPECT_LT(Clock::now() - began, 20s);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("is damaged: it is a symbolic link"), std::string::npos) << run.err;
    // symlink_status does not follow links, so this proves a regular file has replaced the link.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / kHarvestedAddressFile)));
}

TEST_F(HostileServer, PauseFileReplacedByAFifoIsDamagedAndTheRunBeginsAgain)
{
    HttpTestServer server;
    // One connection and a stall on /stall.png hold the run mid-crawl, so the pause state still
    // has work in it.
    const auto asked = std::make_shared<std::atomic<int>>(0);
    server.Route("/index.html", TextReply(PageOf({"/a.png", "/stall.png"})));
    server.Route("/a.png", Png(31));
    server.Route("/stall.png", StallingFirstTime(Png(32), asked));
    const CliResult paused =
        Crawl(server.Url("/index.html"), {"--ignore-robots", "--connections", "1", "--pause-after", "2"});
    server.ReleaseStalls();
    ASSERT_EQ(paused.exitCode, 3) << paused.err;
    const std::filesystem::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The pause-state file named in the expected message is swapped for a link to a FIFO.
    std::filesystem::remove(folder / "Pause.m02");
    std::filesystem::create_symlink(fifo, folder / "Pause.m02");

    const auto began = Clock::now();
    const CliResult resumed = Cli({"run", project, "--resume", "--ignore-robots", "--json"});
    EXPECT_LT(Clock::now() - began, 20s);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("The paused run cannot be resumed: Pause.m02 is damaged: it is a symbolic link. The "
                               "run begins again at its starting addresses."),
              std::string::npos)
        << resumed.err;
    // Both pictures are downloaded, because the run starts over from the start page instead of the
    // lost pause state.
    EXPECT_EQ(JsonNumber(resumed.out, "picturesDownloaded"), 2) << resumed.err;
    // A run that completes leaves no pause state behind.
    EXPECT_FALSE(Paused());
}

// ---- Silent losses ----

TEST_F(HostileServer, LargePagesAreReadAndCutOnlyPastTheirBound)
{
    HttpTestServer server;
    // 1,500,000 bytes of spaces sit between the two links, past the 1 MB bound used by the second
    // crawl.
    const std::string filler(1'500'000, ' ');
    // A link early and one late on a page of 1.5 MB.
    server.Route("/big.html", TextReply("<html>" + PageOf({"/early.png"}) + filler + PageOf({"/late.png"})));
    server.Route("/early.png", Png(31));
    server.Route("/late.png", Png(32));

    const CliResult whole = Crawl(server.Url("/big.html"), {"--ignore-robots"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(JsonNumber(whole.out, "picturesDownloaded"), 2);
    // Under the default bound both links are found, so the whole 1.5 MB page was read.
    EXPECT_THAT(Outcomes(whole.err, server.Url("/big.html")), Contains("page with 2 links")) << whole.err;

    // Clearing the folder and project makes the second crawl start fresh instead of finding the
    // first run's pictures.
    std::filesystem::remove_all(folder);
    std::filesystem::remove(project);
    // "--page-mb 1" cuts the page at 1,048,576 bytes (1024 × 1024), before the late link.
    const CliResult cut = Crawl(server.Url("/big.html"), {"--ignore-robots", "--page-mb", "1"});
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    EXPECT_EQ(JsonNumber(cut.out, "picturesDownloaded"), 1);
    EXPECT_THAT(Outcomes(cut.err, server.Url("/big.html")), Contains("page with 1 link, cut at 1048576 bytes"))
        << cut.err;
    // A page cut at its bound is noted in the link log but adds no row to the error log.
    EXPECT_EQ(LogRows(), 0u) << ErrorLog();
}

TEST_F(HostileServer, RedirectionsThatCannotBeFollowedAreLoggedWithTheirReason)
{
    HttpTestServer server;
    const struct
    {
        std::string path;
        std::string location;
        std::string outcome;
    } cases[] = {
        {"/self.png", "/self.png", "error: Redirection loop"},
        {"/self-absolute.png", server.Url("/self-absolute.png"), "error: Redirection loop"},
        {"/long.png", "/" + std::string(100'000, 'x') + ".png", "error: Address too long"},
    };
    std::vector<std::string> pictures;
    for (const auto& c : cases)
    {
        server.Route(c.path, RedirectReply(302, c.location));
        pictures.push_back(c.path);
    }
    server.Route("/index.html", TextReply(PageOf(pictures)));

    const CliResult crawl = Crawl(server.Url("/index.html"), {"--ignore-robots"});
    EXPECT_EQ(crawl.exitCode, 0) << crawl.err;
    for (const auto& c : cases)
        EXPECT_THAT(Outcomes(crawl.err, server.Url(c.path)), Contains(c.outcome)) << c.path;
    // Each unfollowable redirection adds exactly one error-log row.
    EXPECT_EQ(LogRows(), std::size(cases)) << ErrorLog();
}

// Addresses of 300 and 2,000 characters, in the path and in the query, of pictures and of pages, written on
// the page and reached through a redirection: each is asked for whole, before and after a pause.
TEST_F(HostileServer, LongAddressesAreCrawledWholeAndSurviveAPause)
{
    HttpTestServer server;
    // Lengths: 1 + 295 + 4 = 300, and "/page.html?" is 11 characters, so 11 + 289 = 300. The
    // others add up to 2,000: 7 + 1993, 1 + 1994 + 5, 11 + 1989, 7 + 1993.
    const std::string longPathPicture = "/" + std::string(295, 'p') + ".png";
    const std::string longQueryPage = "/page.html?" + std::string(289, 'k');
    const std::string longQueryPicture = "/q.png?" + std::string(1993, 'q');
    const std::string longPathPage = "/" + std::string(1994, 'd') + ".html";
    const std::string longStall = "/stall.png?" + std::string(1989, 's');
    const std::string redirected = "/r.png?" + std::string(1993, 'r');
    // The assertions check those sums, so a changed literal cannot quietly shift a length.
    for (const std::string* address : {&longPathPicture, &longQueryPage})
        ASSERT_EQ(address->size(), 300u);
    for (const std::string* address : {&longQueryPicture, &longPathPage, &longStall, &redirected})
        ASSERT_EQ(address->size(), 2000u);
    const auto asked = std::make_shared<std::atomic<int>>(0);
    server.Route("/index.html", TextReply(PageOf({longPathPicture, longQueryPicture, "/go-r.png", longStall},
                                                 {longPathPage, longQueryPage})));
    // The redirection's 2,000-character target is met only through the redirection, never written
    // on a page.
    server.Route("/go-r.png", RedirectReply(302, redirected));
    // The server routes by path, so this route answers the 2,000-character query address too, as
    // "/q.png" does.
    server.Route("/r.png", Png(35));
    server.Route("/stall.png", StallingFirstTime(Png(30), asked));
    server.Route(longPathPicture, Png(31));
    server.Route("/q.png", Png(32));
    server.Route(longPathPage, TextReply(PageOf({"/from-long-page.png"})));
    server.Route("/from-long-page.png", Png(33));
    server.Route("/page.html", TextReply(PageOf({"/from-query-page.png"})));
    server.Route("/from-query-page.png", Png(34));

    // One connection: the picture found last is served first, and its 2,000-character address stalls; the
    // run is paused with it and every other address waiting.
    const CliResult paused =
        Crawl(server.Url("/index.html"), {"--ignore-robots", "--connections", "1", "--pause-after", "2"});
    server.ReleaseStalls();
    ASSERT_EQ(paused.exitCode, 3) << paused.err;
    // RequestedPaths drops queries, so the stalled request shows as "/stall.png".
    EXPECT_EQ(server.RequestedPaths(), (std::multiset<std::string>{"/index.html", "/stall.png"}));

    const CliResult resumed = Cli({"run", project, "--resume", "--ignore-robots", "--json", "--log", "-"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    // Six pictures: the long path, the long query, the redirected one, the stalled one, and one
    // from each of the two long pages.
    EXPECT_EQ(JsonNumber(resumed.out, "picturesDownloaded"), 6) << resumed.err;
    EXPECT_EQ(TimesAsked(server, longStall), 2u) << "stalled, then asked again whole after the resume";
    for (const std::string& target :
         {longPathPicture, longQueryPage, longQueryPicture, longPathPage, longStall, redirected})
    {
        // Every long address is asked for exactly once, except the stalled one, which is asked
        // twice.
        EXPECT_EQ(TimesAsked(server, target), target == longStall ? 2u : 1u) << target.substr(0, 20);
        EXPECT_THAT(Outcomes(resumed.err, server.Url(target)),
                    Contains(::testing::AnyOf(StartsWith("stored as "), StartsWith("page with "))))
            << target.substr(0, 20);
    }
    // The record's fixed referrer field keeps the beginning of the page address.
    const CliResult pictures = Cli({"pictures", project, "--format", "json"});
    // Only the first 233 characters of the long page's address are expected, followed at once by
    // the closing quote.
    EXPECT_NE(pictures.out.find("\"referrer\":\"" + server.Url(longPathPage).substr(0, 233) + "\""), std::string::npos)
        << pictures.out.substr(0, 2000);

    // "links" reads the start page again. The redirection's target is not on it, so it is left out
    // of the check below.
    const CliResult links = Cli({"links", server.Url("/index.html")});
    ASSERT_EQ(links.exitCode, 0) << links.err;
    for (const std::string& target : {longPathPicture, longQueryPage, longQueryPicture, longPathPage, longStall})
        EXPECT_NE(links.out.find("\n" + server.Url(target) + "\t"), std::string::npos) << target.substr(0, 20);
}

TEST_F(HostileServer, LinksThePauseStateNoLongerTakesAreLoggedWithTheirReason)
{
    HttpTestServer server;
    const auto asked = std::make_shared<std::atomic<int>>(0);
    server.Route("/index.html", TextReply(PageOf({"/a.png", "/skip-b.png", "/stall.png"}, {"/skip-page.html"})));
    server.Route("/a.png", Png(31));
    server.Route("/skip-b.png", Png(32));
    server.Route("/stall.png", StallingFirstTime(Png(33), asked));
    const CliResult paused =
        Crawl(server.Url("/index.html"), {"--ignore-robots", "--connections", "1", "--pause-after", "2"});
    server.ReleaseStalls();
    ASSERT_EQ(paused.exitCode, 3) << paused.err;
    // The filters of task 1 change between pause and resume, so links already kept in the pause
    // state meet the new filters.
    ASSERT_EQ(Cli({"task", "set", project, "1", "--picture-exclude", "skip", "--page-exclude", "skip"}).exitCode, 0);

    const CliResult resumed = Cli({"run", project, "--resume", "--ignore-robots", "--json", "--log", "-"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    // Only /a.png and the stalled picture are downloaded; /skip-b.png is excluded.
    EXPECT_EQ(JsonNumber(resumed.out, "picturesDownloaded"), 2) << resumed.err;
    EXPECT_THAT(Outcomes(resumed.err, server.Url("/skip-b.png")),
                Contains("not taken (filter): excluded by the picture exclude filters"))
        << resumed.err;
    EXPECT_THAT(Outcomes(resumed.err, server.Url("/skip-page.html")),
                Contains("not taken (filter): excluded by the page exclude filters"))
        << resumed.err;
    // The excluded picture is never requested, in either run.
    EXPECT_EQ(server.RequestedPaths().count("/skip-b.png"), 0u);
}

TEST_F(HostileServer, JpegWithItsSizeBehindLongCommentsIsJudgedByItsRealSize)
{
    HttpTestServer server;
    server.Route("/index.html", TextReply(PageOf({"/camera.jpg", "/narrow.jpg"})));
    // Both JPEGs carry 130,004 bytes of comments before their frame header.
    server.Route("/camera.jpg", TextReply(JpegBehindComments(200, 150, 130'000), "image/jpeg"));
    // At 90 pixels wide, this one fails the profile's minWidth of 100; the 200-pixel one passes.
    server.Route("/narrow.jpg", TextReply(JpegBehindComments(90, 150, 130'000), "image/jpeg"));
    const CliResult profile = Cli({"profile", "add", "wide", "minWidth=100", "minHeight=100"});
    ASSERT_EQ(profile.exitCode, 0) << profile.err;
    std::string id = profile.out;
    // The profile id printed on standard output loses its trailing newlines before being passed to
    // "task add".
    id.erase(id.find_last_not_of('\n') + 1);
    ASSERT_EQ(Cli({"new", project}).exitCode, 0);
    ASSERT_EQ(Cli({"task", "add", project, server.Url("/index.html"), "--profile", id}).exitCode, 0);

    const CliResult run = Cli({"run", project, "--ignore-robots", "--json", "--log", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonNumber(run.out, "picturesDownloaded"), 1) << run.err;
    EXPECT_THAT(Outcomes(run.err, server.Url("/camera.jpg")), Contains(StartsWith("stored as "))) << run.err;
    EXPECT_THAT(Outcomes(run.err, server.Url("/narrow.jpg")), Contains("filtered by width")) << run.err;

    // inspect of the local file reads as far as its header.
    const std::filesystem::path file = dir / "camera.jpg";
    // The same bytes on disk check that "inspect" also reads past the comments to the real size.
    WriteFileBytes(file, JpegBehindComments(200, 150, 130'000));
    const CliResult inspect = Cli({"--format", "json", "inspect", file.string()});
    ASSERT_EQ(inspect.exitCode, 0) << inspect.err;
    EXPECT_EQ(JsonNumber(inspect.out, "width"), 200) << inspect.out;
    EXPECT_EQ(JsonNumber(inspect.out, "height"), 150) << inspect.out;
}

TEST_F(HostileServer, ButtonInsideAFormLeadsToItsPage)
{
    HttpTestServer server;
    // The button's handler navigates to p4.html, while the form's own action points to
    // search.html.
    server.Route("/index.html",
                 TextReply("<html><body><form action=\"search.html\"><input type=\"text\" name=\"q\">"
                           "<input type=\"button\" onclick=\"location.href='p4.html'; return false;\"></form>"
                           "</body></html>"));
    server.Route("/p4.html", TextReply(PageOf({"/four.png"})));
    server.Route("/four.png", Png(31));

    const CliResult crawl = Crawl(server.Url("/index.html"), {"--ignore-robots"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    // The handler's page is asked for exactly once.
    EXPECT_EQ(server.RequestedPaths().count("/p4.html"), 1u) << crawl.err;
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 1);
}

// ---- robots.txt and scope ----

TEST_F(HostileServer, RobotsTxtIsReadAsServersServeIt)
{
    // A second host serves the rules that the last case redirects to.
    HttpTestServer other;
    other.Route("/rules.txt", TextReply("User-agent: *\nDisallow: /secret/\n", "text/plain"));
    const struct
    {
        const char* name;
        std::function<void(HttpTestServer&)> robots;
    } cases[] = {
        {"byte order mark", [](HttpTestServer& s)
         { s.Route("/robots.txt", TextReply("\xEF\xBB\xBFUser-agent: *\nDisallow: /secret/\n", "text/plain")); }},
        {"colon forgotten", [](HttpTestServer& s)
         { s.Route("/robots.txt", TextReply("user-agent *\ndisallow /secret/\n", "text/plain")); }},
        {"redirection on the host",
         [](HttpTestServer& s)
         {
             s.Route("/robots.txt", RedirectReply(301, "/moved/robots.txt"));
             s.Route("/moved/robots.txt", TextReply("User-agent: *\nDisallow: /secret/\n", "text/plain"));
         }},
        {"redirection to another host",
         [&other](HttpTestServer& s) { s.Route("/robots.txt", RedirectReply(302, other.Url("/rules.txt"))); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh server, and the folder and project are cleared so each crawl
        // begins anew.
        HttpTestServer server;
        c.robots(server);
        server.Route("/index.html", TextReply(PageOf({"/secret/a.png", "/open/b.png"})));
        server.Route("/secret/a.png", Png(31));
        server.Route("/open/b.png", Png(32));
        std::filesystem::remove_all(folder);
        std::filesystem::remove(project);

        // Without --ignore-robots, so the rules are in force.
        const CliResult crawl = Crawl(server.Url("/index.html"));
        ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
        EXPECT_EQ(server.RequestedPaths().count("/secret/a.png"), 0u);
        EXPECT_EQ(server.RequestedPaths().count("/open/b.png"), 1u);
        // The refused picture is logged with its reason rather than dropped silently.
        EXPECT_THAT(Outcomes(crawl.err, server.Url("/secret/a.png")), Contains("refused by robots.txt")) << crawl.err;
    }
}

TEST_F(HostileServer, RobotsTxtThatOnlyFailsRestsTheHostThenRefusesIt)
{
    for (const int status : {503, 429})
    {
        SCOPED_TRACE(status);
        HttpTestServer server;
        // Every request for robots.txt fails and asks for a one-second rest.
        server.Route("/robots.txt", Status(status, {{"Retry-After", "1"}}));
        server.Route("/index.html", TextReply(PageOf({"/a.png"})));
        server.Route("/a.png", Png(31));
        std::filesystem::remove_all(folder);
        std::filesystem::remove(project);

        const CliResult crawl = Crawl(server.Url("/index.html"), {"--retry", "3"});
        // "--retry 3" gives exactly three requests, and no other path is ever asked for.
        EXPECT_EQ(server.RequestedPaths(), (std::multiset<std::string>{"/robots.txt", "/robots.txt", "/robots.txt"}));
        const std::vector<RecordedRequest> asked = server.Requests();
        // Consecutive requests are at least one second apart, as Retry-After asked.
        for (std::size_t i = 1; i < asked.size(); ++i)
            EXPECT_GE(asked[i].received - asked[i - 1].received, 1s) << "the host rests as it asked";
        EXPECT_THAT(Outcomes(crawl.err, server.Url("/index.html")), Contains("refused: robots.txt unreachable"))
            << crawl.err;
        // The refused host adds a single error-log row.
        EXPECT_EQ(LogRows(), 1u) << ErrorLog();
    }
}

TEST_F(HostileServer, DomainScopeKeepsAddressesAndDotlessHostsToThemselves)
{
    HttpTestServer server;
    // The same server and port, reached under the host name "localhost" rather than the host in
    // server.Url.
    const std::string viaName = "http://localhost:" + std::to_string(server.Port());
    server.Route("/index.html", TextReply(PageOf({viaName + "/by-name.png", "/own.png"})));
    server.Route("/by-name.png", Png(31));
    server.Route("/own.png", Png(32));

    const CliResult crawl = Crawl(server.Url("/index.html"), {"--ignore-robots"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    // The picture addressed through "localhost" is out of the domain scope and never requested,
    // though it is the same server.
    EXPECT_EQ(server.RequestedPaths(), (std::multiset<std::string>{"/index.html", "/own.png"}));
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 1);
}

TEST_F(HostileServer, SheetsKeepToRobotsTxtAndThePageScope)
{
    HttpTestServer server;
    HttpTestServer elsewhere;
    server.Route("/robots.txt", TextReply("User-agent: *\nDisallow: /private/\n", "text/plain"));
    server.Route("/private/hidden.css", SheetOf("/hidden.png"));
    server.Route("/open.css", SheetOf("/open.png"));
    server.Route("/open.png", Png(31));
    server.Route("/hidden.png", Png(32));
    // Another host name: the scope compares host names, not ports.
    const std::string far = "http://localhost:" + std::to_string(elsewhere.Port());
    elsewhere.Route("/far.css", SheetOf(far + "/far.png"));
    elsewhere.Route("/far.png", Png(33));
    server.Route("/index.html", TextReply(PageWithSheets({"/private/hidden.css", "/open.css", far + "/far.css"})));

    // "--picture-scope anywhere" would allow far.png, but its sheet lies outside the page scope
    // and is never read.
    const CliResult crawl = Crawl(server.Url("/index.html"), {"--page-scope", "site", "--picture-scope", "anywhere"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    EXPECT_EQ(server.RequestedPaths(),
              (std::multiset<std::string>{"/robots.txt", "/index.html", "/open.css", "/open.png"}));
    EXPECT_TRUE(elsewhere.Requests().empty());
    EXPECT_THAT(Outcomes(crawl.err, server.Url("/private/hidden.css")), Contains("refused by robots.txt")) << crawl.err;
}

// ---- Messages ----

TEST_F(HostileServer, FailuresAreLoggedWithTheirRealCause)
{
    HttpTestServer server;
    CannedReply negativeLength = TextReply("<html>x</html>");
    // Close-delimited framing means the only length information in the reply is the false header
    // added below.
    negativeLength.framing = BodyFraming::CloseDelimited;
    negativeLength.headers.emplace_back("Content-Length", "-5");
    // "zz" is not a hexadecimal chunk size.
    CannedReply badChunk = TextReply("zz\r\n<html>x</html>\r\n0\r\n\r\n");
    badChunk.framing = BodyFraming::CloseDelimited;
    badChunk.headers.emplace_back("Transfer-Encoding", "chunked");
    const struct
    {
        std::string path;
        CannedReply reply;
        std::string text;
    } cases[] = {
        {"/busy.html", Status(429, {{"Retry-After", "0"}}), "429:Too many requests"},
        {"/teapot.html", Status(418), "418:I'm a teapot"},
        {"/odd.html", Status(599), "599:HTTP status 599"},
        {"/negative.html", negativeLength, "Bad response framing"},
        {"/chunk.html", badChunk, "Bad response framing"},
    };
    std::vector<std::string> pages;
    for (const auto& c : cases)
    {
        server.Route(c.path, c.reply);
        pages.push_back(c.path);
    }
    server.Route("/index.html", TextReply(PageOf({}, pages)));

    // 429 is tried again after rests; one retry and rests of no time keep the run short.
    const CliResult crawl = Crawl(server.Url("/index.html"), {"--ignore-robots", "--retry", "1"});
    EXPECT_LT(took, 120s);
    const std::string log = ErrorLog();
    for (const auto& c : cases)
    {
        EXPECT_THAT(Outcomes(crawl.err, server.Url(c.path)), Contains("error: " + c.text)) << c.path << "\n"
                                                                                           << crawl.err;
        // Each failure has an error-log row holding the quoted address followed by the kind
        // "HTML".
        EXPECT_NE(log.find("\"" + server.Url(c.path) + "\",\"HTML\","), std::string::npos) << c.path;
    }
}

TEST_F(HostileServer, APageKeepsItsOwnStatusWhateverItsSheetsAnswer)
{
    HttpTestServer server;
    // Only the sheet fails; the page itself answers 200.
    server.Route("/gone.css", Status(404));
    server.Route("/index.html", TextReply(PageWithSheets({"/gone.css"})));

    const CliResult crawl = Crawl(server.Url("/index.html"), {"--ignore-robots"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    EXPECT_EQ(server.RequestedPaths().count("/gone.css"), 1u);
    // The page's status column still reads 200 after its sheet's 404.
    EXPECT_EQ(LoggedStatus(crawl.err, server.Url("/index.html")), "200") << crawl.err;
}

TEST_F(HostileServer, UnreadableRetryAfterRestsLikeAMissingOne)
{
    HttpTestServer server;
    std::atomic<int> asked{0};
    server.Route("/a.png",
                 [&asked](const RecordedRequest&) {
                     // Only the first request gets the 429, with an unreadable Retry-After; later
                     // requests get the picture.
                     return ++asked == 1 ? Status(429, {{"Retry-After", "soon"}}) : Png(31);
                 });
    server.Route("/index.html", TextReply(PageOf({"/a.png"})));

    const CliResult crawl = Crawl(server.Url("/index.html"), {"--ignore-robots", "--connections", "1"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 1);
    std::vector<Clock::time_point> times;
    for (const RecordedRequest& request : server.Requests())
        if (request.Path() == "/a.png")
            times.push_back(request.received);
    ASSERT_EQ(times.size(), 2u);
    // At least 5 s between the two requests: the rest the test name gives a missing header.
    EXPECT_GE(times[1] - times[0], 5s);
}
} // namespace
