#include <csignal>
#include <set>

#include <gtest/gtest.h>

#include "model/picture_folder.h"
#include "tests/e2e/cli_fixture.h"
#include "tests/e2e/gallery_site.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"
#include "tests/support/wait_for.h"

namespace
{
using namespace std::chrono_literals;

class CliCrawl : public CliFixture
{
};

// A page of thirty pictures that each take a while to arrive: several seconds for the lot.
class SlowGallery
{
public:
    SlowGallery()
    {
        std::string page = "<html><body>";
        for (int i = 0; i < 30; ++i)
        {
            const std::string path = "/slow/" + std::to_string(i) + ".png";
            const std::string bytes = MakePng(30 + i, 20, 2, 8).bytes;
            CannedReply picture = TextReply(bytes, "image/png");
            // Five pieces, 150 ms apart: about 0.6 s a picture.
            picture.pieceSize = bytes.size() / 5 + 1;
            picture.pieceDelay = 150ms;
            server.Route(path, picture);
            page += "<img src=\"" + path + "\">";
        }
        server.Route("/slow/index.html", TextReply(page + "</body></html>"));
    }

    [[nodiscard]] std::size_t StartPageRequests() const
    {
        std::size_t count = 0;
        for (const RecordedRequest& request : server.Requests())
            count += request.Path() == "/slow/index.html" ? 1 : 0;
        return count;
    }

    HttpTestServer server;
    const std::string start = server.Url("/slow/index.html");
};

TEST_F(CliCrawl, HarvestsAGalleryAndItsCountersAgreeWithTheFiles)
{
    TempDir siteDir;
    const GallerySite site(siteDir.Path(), 2);
    HttpTestServer server;
    server.ServeFolder(site.Root());
    for (const auto& [path, target] : site.Redirections())
        server.Route(path, RedirectReply(302, target));

    const CliResult crawl = Cli({"crawl", server.Url("/index.html"), "--out", project, "--page-scope", "site",
                                 "--picture-scope", "site", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    EXPECT_NE(crawl.err.find("Download Completed."), std::string::npos);

    const GallerySite::Expectation expect = site.Expect(-1);
    const std::multiset<std::string> listed = Listed();
    EXPECT_EQ(JsonText(crawl.out, "end"), "completed");
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), static_cast<long long>(expect.storedContents.size()));
    EXPECT_EQ(listed.size(), expect.storedContents.size());
    EXPECT_EQ(listed, StoredFiles());
    EXPECT_EQ(JsonNumber(crawl.out, "duplicatePictures"), expect.duplicates);
    EXPECT_EQ(JsonNumber(crawl.out, "pagesDownloaded"), expect.pages);
    EXPECT_EQ(JsonNumber(crawl.out, "pageErrors") + JsonNumber(crawl.out, "pictureErrors"),
              static_cast<long long>(LogRows()));
    EXPECT_EQ(LogRows(), expect.failedPaths.size());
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
    const CliResult first =
        Cli({"crawl", site.start, "--out", project, "--connections", "3", "--pause-after", "2", "--json"});
    ASSERT_EQ(first.exitCode, 3) << first.err;
    EXPECT_EQ(JsonText(first.out, "end"), "paused");
    EXPECT_NE(first.err.find("Download Paused."), std::string::npos);
    EXPECT_TRUE(Paused());
    const long long before = JsonNumber(first.out, "picturesDownloaded");
    EXPECT_GT(before, 0);
    EXPECT_LT(before, 30);
    EXPECT_EQ(JsonNumber(first.out, "picturesQueued") + before + JsonNumber(first.out, "duplicatePictures"), 30);

    const CliResult second = Cli({"run", project, "--resume", "--json"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(JsonText(second.out, "end"), "completed");
    EXPECT_EQ(JsonNumber(second.out, "picturesDownloaded"), 30 - before);
    EXPECT_EQ(JsonNumber(second.out, "duplicatePictures"), 0);
    EXPECT_EQ(JsonNumber(second.out, "pagesDownloaded"), 0);
    EXPECT_FALSE(Paused());

    const std::multiset<std::string> listed = Listed();
    EXPECT_EQ(listed.size(), 30u);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 30u);
    EXPECT_EQ(listed, StoredFiles());
    EXPECT_EQ(site.StartPageRequests(), 1u);
}

TEST_F(CliCrawl, RestartingAPausedRunDeletesItsStateAndStartsAgain)
{
    SlowGallery site;
    ASSERT_EQ(Cli({"crawl", site.start, "--out", project, "--pause-after", "1"}).exitCode, 3);
    ASSERT_TRUE(Paused());

    const CliResult again = Cli({"run", project, "--restart", "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_FALSE(Paused());
    EXPECT_EQ(site.StartPageRequests(), 2u);
    EXPECT_EQ(JsonNumber(again.out, "picturesDownloaded") + JsonNumber(again.out, "duplicatePictures"), 30);
    EXPECT_EQ(Listed().size(), 30u);
}

TEST_F(CliCrawl, CtrlCPausesTheRunAndASecondOneAborts)
{
    SlowGallery site;
    auto pausing = Start({"crawl", site.start, "--out", project, "--json"});
    ASSERT_TRUE(WaitFor([&] { return site.server.Requests().size() > 3; }, 20s));
    pausing->Signal(SIGINT);
    const CliResult paused = pausing->Wait();
    EXPECT_EQ(paused.exitCode, 3) << paused.err;
    EXPECT_EQ(JsonText(paused.out, "end"), "paused");
    EXPECT_TRUE(Paused());

    auto aborting = Start({"run", project, "--resume", "--json"});
    ASSERT_TRUE(WaitFor([&] { return site.server.Requests().size() > 8; }, 20s));
    // Two presses a moment apart: signals of one kind that arrive together count once.
    aborting->Signal(SIGINT);
    std::this_thread::sleep_for(20ms);
    aborting->Signal(SIGINT);
    const CliResult aborted = aborting->Wait();
    EXPECT_EQ(aborted.exitCode, 3) << aborted.err;
    EXPECT_EQ(JsonText(aborted.out, "end"), "aborted");
    EXPECT_NE(aborted.err.find("Download Aborted."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / kPauseVisitedFile));
    EXPECT_FALSE(std::filesystem::exists(folder / kPauseQueueFile));
    EXPECT_EQ(Listed(), StoredFiles());
}

TEST_F(CliCrawl, RunRefusesAProjectWithoutEnabledTasksAndBadOptions)
{
    ASSERT_EQ(Cli({"new", project}).exitCode, 0);
    const CliResult empty = Cli({"run", project});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("There are no enabled tasks in this project,please new or enable a task first."),
              std::string::npos);

    const std::vector<std::vector<std::string>> wrong = {
        {"run", project, "--resume", "--restart"}, {"run", project, "--connections", "0"},
        {"run", project, "--delay", "-1"},         {"run", project, "--retry", "many"},
        {"crawl", "http://127.0.0.1:9/"},
    };
    for (const auto& arguments : wrong)
        EXPECT_EQ(Cli(arguments).exitCode, 2) << arguments[2];
}
} // namespace
