/*
 * End-to-end tests that run the CLI crawl command against in-process HTTP test servers and check
 * that the crawler is polite to each host. Each test registers routes on one or two HttpTestServer
 * instances and runs Cli with command-line flags. It then checks three things: the requests the
 * servers recorded (paths, counts and arrival times), the counters in the JSON output, and the
 * rows written to the project's error log. The tests cover robots.txt refusals, ignoring
 * robots.txt, missing robots files, Crawl-delay spacing, rests after 429 and 503 replies, and the
 * per-host connection cap.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/picture_folder.h"
#include "tests/e2e/gallery_page.h"
#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

class PoliteCrawl : public CliFixture
{
protected:
    // Reads the error log kept in the project folder, so tests can search it or print it when an
    // expectation fails.
    [[nodiscard]] std::string LogText() const { return ReadFileBytes(folder / kErrorLogFile); }
};

// Each route passes a different width, so every served picture has different bytes.
CannedReply Png(int width)
{
    return TextReply(MakePng(width, 20, 2, 8).bytes, "image/png");
}

// A site whose robots.txt refuses a folder and GIFs to us, and everything to the other crawlers.
struct RobotsSite
{
    RobotsSite()
    {
        server.Route("/robots.txt", TextReply("User-agent: *\nDisallow: /\n\n"
                                              "User-agent: Fotorake\nDisallow: /private/\nDisallow: /*.gif$\n"
                                              "Allow: /private/open.png\n",
                                              "text/plain"));
        server.Route("/index.html",
                     TextReply(PageOf({"/private/a.png", "/private/open.png", "/pics/b.gif", "/pics/c.png"},
                                      {"/private/page.html"})));
        server.Route("/private/page.html", TextReply(PageOf({"/pics/d.png"})));
        server.Route("/private/a.png", Png(31));
        server.Route("/private/open.png", Png(32));
        server.Route("/pics/b.gif", TextReply(MakeGif(33, 20).bytes, "image/gif"));
        server.Route("/pics/c.png", Png(34));
        server.Route("/pics/d.png", Png(35));
    }

    HttpTestServer server;
};

TEST_F(PoliteCrawl, WhatRobotsTxtRefusesIsNeverRequestedAndIsLoggedOnce)
{
    const RobotsSite site;
    // Passing "-" to --log sends the link log to stderr, which is why the refused-link lines are
    // read from crawl.err.
    const CliResult crawl = Cli({"crawl", site.server.Url("/index.html"), "--out", project, "--json", "--log", "-"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;

    // Each allowed path appears exactly once. /pics/d.png is absent because its only link sits on
    // the refused page.
    EXPECT_EQ(site.server.RequestedPaths(),
              (std::multiset<std::string>{"/robots.txt", "/index.html", "/private/open.png", "/pics/c.png"}));
    // The three refusals are a.png, b.gif and page.html.
    EXPECT_EQ(JsonNumber(crawl.out, "robotsRefused"), 3);
    // The link log names each refused link, with no status and no bytes.
    std::set<std::string> refused;
    const std::regex refusedLine(R"(\t-\t0\t([^\t\n]+)\trefused by robots.txt\n)");
    for (auto it = std::sregex_iterator(crawl.err.begin(), crawl.err.end(), refusedLine); it != std::sregex_iterator();
         ++it)
        refused.insert((*it)[1]);
    EXPECT_EQ(refused, (std::set<std::string>{site.server.Url("/private/a.png"), site.server.Url("/pics/b.gif"),
                                              site.server.Url("/private/page.html")}))
        << crawl.err;
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 2);
    EXPECT_EQ(JsonNumber(crawl.out, "pageErrors") + JsonNumber(crawl.out, "pictureErrors"), 0);
    const std::string log = LogText();
    // The three refusals produce a single error-log row.
    EXPECT_EQ(LogRows(), 1u) << log;
    EXPECT_NE(log.find("\"Refused by robots.txt\""), std::string::npos) << log;

    // A second crawl into a fresh project without --json checks that the plain-text summary
    // reports the same count.
    const CliResult text = Cli({"crawl", site.server.Url("/index.html"), "--out", (dir / "again.FRP").string()});
    EXPECT_NE(text.out.find("Refused by robots.txt: 3\n"), std::string::npos) << text.out;
}

TEST_F(PoliteCrawl, IgnoringRobotsTxtFetchesEverythingWithoutAskingForIt)
{
    const RobotsSite site;
    const CliResult crawl =
        Cli({"crawl", site.server.Url("/index.html"), "--out", project, "--ignore-robots", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;

    // With --ignore-robots, /robots.txt is never requested, and all seven paths are fetched,
    // including d.png reached through the private page.
    EXPECT_EQ(site.server.RequestedPaths(),
              (std::multiset<std::string>{"/index.html", "/private/page.html", "/private/a.png", "/private/open.png",
                                          "/pics/b.gif", "/pics/c.png", "/pics/d.png"}));
    EXPECT_EQ(JsonNumber(crawl.out, "robotsRefused"), 0);
    // The five pictures are a.png, open.png, b.gif, c.png and d.png.
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 5);
    EXPECT_EQ(LogRows(), 0u);
}

TEST_F(PoliteCrawl, MissingOrForbiddenRobotsTxtRefusesNothing)
{
    HttpTestServer server;
    std::atomic<int> robotsAsked{0};
    // The first ask gets 404 and any later ask gets 403. With three connections, a count of
    // exactly one shows the missing result is remembered rather than fetched again.
    server.Route("/robots.txt",
                 [&robotsAsked](const RecordedRequest&)
                 {
                     CannedReply missing = TextReply("none");
                     missing.status = ++robotsAsked == 1 ? 404 : 403;
                     return missing;
                 });
    server.Route("/index.html", TextReply(PageOf({"/a.png", "/b.png"})));
    server.Route("/a.png", Png(31));
    server.Route("/b.png", Png(32));
    const CliResult crawl = Cli({"crawl", server.Url("/index.html"), "--out", project, "--connections", "3", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    EXPECT_EQ(robotsAsked, 1) << "a missing file is not asked for again";
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 2);
    EXPECT_EQ(LogRows(), 0u);
}

TEST_F(PoliteCrawl, CrawlDelaySpacesEveryRequestToTheHost)
{
    HttpTestServer server;
    // Crawl-delay sits in the "*" group. --delay-ms 0 turns off the crawler's own delay, so only
    // robots.txt can space the requests, even with four connections.
    server.Route("/robots.txt", TextReply("User-agent: *\nCrawl-delay: 0.7\n", "text/plain"));
    server.Route("/index.html", TextReply(PageOf({"/a.png", "/b.png", "/c.png"})));
    server.Route("/a.png", Png(31));
    server.Route("/b.png", Png(32));
    server.Route("/c.png", Png(33));
    const CliResult crawl =
        Cli({"crawl", server.Url("/index.html"), "--out", project, "--connections", "4", "--delay-ms", "0", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 3);

    const std::vector<RecordedRequest> requests = server.Requests();
    // The five requests are robots.txt, the page and three pictures. Every consecutive pair,
    // including robots.txt followed by the page, must be at least 0.7 s apart.
    ASSERT_EQ(requests.size(), 5u);
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].received - requests[i - 1].received, 700ms)
            << requests[i - 1].target << " then " << requests[i].target;
}

TEST_F(PoliteCrawl, TooManyRequestsRestsThatHostWhileTheOtherGoesOn)
{
    HttpTestServer busy;
    HttpTestServer other;
    std::atomic<int> asked{0};
    // Only the first ask is refused with 429 and Retry-After 2; every later ask gets the picture.
    busy.Route("/slow.png",
               [&asked](const RecordedRequest&)
               {
                   if (++asked > 1)
                       return Png(40);
                   CannedReply refused = TextReply("slow down");
                   refused.status = 429;
                   refused.headers.emplace_back("Retry-After", "2");
                   return refused;
               });
    std::vector<std::string> pictures;
    for (int i = 0; i < 4; ++i)
    {
        const std::string path = "/o" + std::to_string(i) + ".png";
        other.Route(path, Png(50 + i));
        pictures.push_back(other.Url(path));
    }
    // The picture found last is fetched first: the busy host's. One connection, so that none takes a
    // picture of the other host while the page is still being read.
    pictures.push_back(busy.Url("/slow.png"));
    busy.Route("/index.html", TextReply(PageOf(pictures)));

    // --picture-scope anywhere lets pictures on the other server be fetched from a page on the
    // busy one.
    const CliResult crawl = Cli({"crawl", busy.Url("/index.html"), "--out", project, "--picture-scope", "anywhere",
                                 "--connections", "1", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 5);
    EXPECT_EQ(JsonNumber(crawl.out, "pictureErrors"), 0);
    EXPECT_EQ(LogRows(), 0u) << LogText();

    std::vector<RecordedRequest> slow;
    for (const RecordedRequest& request : busy.Requests())
        if (request.Path() == "/slow.png")
            slow.push_back(request);
    ASSERT_EQ(slow.size(), 2u);
    // The retry must wait out the two seconds named by Retry-After.
    EXPECT_GE(slow[1].received - slow[0].received, 2s);
    std::size_t meanwhile = 0;
    // Every picture request to the other host must land between the refusal and the retry. This
    // shows its work went on while the busy host rested.
    for (const RecordedRequest& request : other.Requests())
        if (request.Path() != "/robots.txt")
        {
            EXPECT_GT(request.received, slow[0].received) << request.target;
            EXPECT_LT(request.received, slow[1].received) << request.target;
            ++meanwhile;
        }
    EXPECT_EQ(meanwhile, 4u);
}

TEST_F(PoliteCrawl, AHostThatStaysBusySpendsTheLinksAttemptsOnlyAfterFiveRests)
{
    HttpTestServer server;
    // Retry-After 0 makes each rest cost no time, so the test runs fast while still counting
    // rests.
    CannedReply busy = TextReply("busy");
    busy.status = 503;
    busy.headers.emplace_back("Retry-After", "0");
    server.Route("/busy.png", busy);
    server.Route("/index.html", TextReply(PageOf({"/busy.png"})));
    const CliResult crawl = Cli({"crawl", server.Url("/index.html"), "--out", project, "--retry", "3", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;

    const std::multiset<std::string> paths = server.RequestedPaths();
    // With --retry 3, the expected total is 5 + 3 = 8 requests.
    EXPECT_EQ(paths.count("/busy.png"), 5u + 3u) << "five rests for free, then the three attempts of RETRY";
    EXPECT_EQ(JsonNumber(crawl.out, "pictureErrors"), 1);
    EXPECT_EQ(LogRows(), 1u);
    EXPECT_NE(LogText().find("\"503:Temporarily overloaded\""), std::string::npos) << LogText();
}

TEST_F(PoliteCrawl, PerHostCapHoldsWhileOtherHostsUseTheFreeConnections)
{
    // Counts requests in flight on one server and keeps the highest count seen.
    struct Watched
    {
        std::atomic<int> inFlight{0};
        std::atomic<int> most{0};
        HttpTestServer server;

        void AddPictures(int count, int firstWidth, std::vector<std::string>& urls)
        {
            for (int i = 0; i < count; ++i)
            {
                const std::string path = "/p" + std::to_string(i) + ".png";
                const CannedReply picture = Png(firstWidth + i);
                server.Route(path,
                             [this, picture](const RecordedRequest&)
                             {
                                 // This raises most to now only if now is larger. On failure,
                                 // compare_exchange_weak reloads seen, and the loop ends once seen
                                 // is at least now or the store succeeds.
                                 const int now = ++inFlight;
                                 int seen = most;
                                 while (now > seen && !most.compare_exchange_weak(seen, now))
                                 {
                                 }
                                 // Holding each reply for 300 ms makes requests overlap, so a
                                 // breached cap would show up in the peak.
                                 std::this_thread::sleep_for(300ms);
                                 --inFlight;
                                 return picture;
                             });
                urls.push_back(server.Url(path));
            }
        }
    };
    Watched first;
    Watched second;
    std::vector<std::string> urls;
    // Widths 40–45 and 60–65 keep all twelve pictures distinct.
    first.AddPictures(6, 40, urls);
    second.AddPictures(6, 60, urls);
    first.server.Route("/index.html", TextReply(PageOf(urls)));

    // Six connections are shared with a cap of two per host. A peak of exactly 2 on each server
    // shows the cap was reached and never exceeded.
    const CliResult crawl = Cli({"crawl", first.server.Url("/index.html"), "--out", project, "--picture-scope",
                                 "anywhere", "--connections", "6", "--per-host", "2", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 12);
    EXPECT_EQ(first.most, 2);
    EXPECT_EQ(second.most, 2);
}
} // namespace
