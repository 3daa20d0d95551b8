/*
 * End-to-end tests that a run killed by SIGKILL leaves every picture with exactly one record and
 * one stored file. KillSite serves two linked pages of twenty pictures that arrive slowly in
 * pieces, so most kills land while a picture is being stored. The first test kills thirty runs at
 * random moments and then lets a final run finish; the second deletes the record files after a
 * full crawl and checks that the next run records the files again without counting duplicates.
 */
#include <csignal>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

// Two pages of twenty pictures each, every picture arriving in pieces over about 0.1 s, so that a run
// spends most of its time storing pictures.
class KillSite
{
public:
    KillSite()
    {
        for (int page = 0; page < 2; ++page)
        {
            std::string markup = "<html><body>";
            for (int i = 0; i < 20; ++i)
            {
                const int number = page * 20 + i;
                // Even numbers are PNG and odd numbers are JPEG, with sizes that grow with the
                // number, so each picture differs from the others.
                const std::string path = "/p" + std::to_string(number) + (number % 2 == 0 ? ".png" : ".jpg");
                const std::string bytes =
                    number % 2 == 0 ? MakePng(40 + number, 30, 2, 8).bytes : MakeJpeg(60 + number, 40).bytes;
                CannedReply picture = TextReply(bytes, number % 2 == 0 ? "image/png" : "image/jpeg");
                // For a 1000-byte picture this gives pieces of 251 bytes, so four pieces with 30
                // ms pauses between them.
                picture.pieceSize = bytes.size() / 4 + 1;
                picture.pieceDelay = 30ms;
                server.Route(path, picture);
                markup += "<img src=\"" + path + "\">";
            }
            if (page == 0)
                markup += "<a href=\"/page1.html\">next</a>";
            server.Route("/page" + std::to_string(page) + ".html", TextReply(markup + "</body></html>"));
        }
    }

    HttpTestServer server;
    static constexpr std::size_t kPictures = 40;
};

class CliKill : public CliFixture
{
};

TEST_F(CliKill, KillsAtRandomMomentsLeaveEveryPictureWithOneRecordAndOneFile)
{
    KillSite site;
    ASSERT_EQ(Cli({"new", project}).exitCode, 0);
    ASSERT_EQ(Cli({"task", "add", project, site.server.Url("/page0.html")}).exitCode, 0);

    // A fixed seed makes the kill times, from 20 to 1500 ms, the same on every run of the test.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> killAfterMs(20, 1500);
    for (int kill = 0; kill < 30; ++kill)
    {
        // Some runs save a pause state before they are killed, so that resumed runs are killed too.
        std::vector<std::string> arguments = {"run", project, Paused() ? "--resume" : "--restart", "--connections",
                                              "4"};
        // Every third run, ten in all, asks to pause after one picture, so a pause state may exist
        // before the kill.
        if (kill % 3 == 0)
            arguments.insert(arguments.end(), {"--pause-after", "1"});
        auto run = Start(arguments);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        run->Signal(SIGKILL);
        (void)run->Wait();
    }

    const CliResult last = Cli({"run", project, Paused() ? "--resume" : "--restart", "--json"});
    ASSERT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(JsonText(last.out, "end"), "completed");
    const std::multiset<std::string> listed = Listed();
    EXPECT_EQ(listed.size(), KillSite::kPictures);
    // The set is as large as the multiset only if no picture is listed twice.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), KillSite::kPictures) << "one record each";
    EXPECT_EQ(listed, StoredFiles()) << "one file each, and no file without a record";
}

TEST_F(CliKill, AFileWithoutARecordIsNoDuplicateOfItselfAndTheNextRunRecordsIt)
{
    KillSite site;
    ASSERT_EQ(Cli({"crawl", site.server.Url("/page0.html"), "--out", project, "--connections", "4"}).exitCode, 0);
    const std::multiset<std::string> first = Listed();
    ASSERT_EQ(first.size(), KillSite::kPictures);

    // The same files without their records, as an older version's kill or a hand copy leaves them.
    std::filesystem::remove(folder / "FotoInfo.dat");
    // Removing both record files leaves the stored pictures on disk with no records. The rerun
    // must count all 40 as downloaded, find no duplicates and list the same names as before.
    std::filesystem::remove(folder / "Thumbnail.dat");
    const CliResult again = Cli({"run", project, "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(JsonNumber(again.out, "picturesDownloaded"), static_cast<long long>(KillSite::kPictures));
    EXPECT_EQ(JsonNumber(again.out, "duplicatePictures"), 0);
    EXPECT_EQ(Listed(), first);
    EXPECT_EQ(StoredFiles(), first);
}
} // namespace
