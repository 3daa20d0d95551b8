#include <csignal>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "model/picture_folder.h"
#include "tests/e2e/gallery_site.h"
#include "tests/support/http_test_server.h"
#include "tests/support/run_cli.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"
#include "tests/support/wait_for.h"

namespace
{
using namespace std::chrono_literals;

// A number field of a flat JSON object; -1 when it is missing.
long long JsonNumber(const std::string& json, const std::string& key)
{
    std::smatch match;
    if (!std::regex_search(json, match, std::regex("\"" + key + "\":(-?[0-9]+)")))
        return -1;
    return std::stoll(match[1]);
}

std::string JsonText(const std::string& json, const std::string& key)
{
    std::smatch match;
    if (!std::regex_search(json, match, std::regex("\"" + key + "\":\"([^\"]*)\"")))
        return {};
    return match[1];
}

// The stored names that `pictures --format json` lists, each as often as it is listed.
std::multiset<std::string> ListedNames(const std::string& json)
{
    std::multiset<std::string> names;
    const std::regex savedName("\"savedName\":\"((?:[^\"\\\\]|\\\\.)*)\"");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), savedName); it != std::sregex_iterator(); ++it)
        names.insert(std::regex_replace((*it)[1].str(), std::regex("\\\\\\\\"), "\\"));
    return names;
}

// fotorake-cli with its settings, profile file and project in one temporary folder; runs without the
// pause between connections.
class CliCrawl : public ::testing::Test
{
protected:
    CliCrawl()
    {
        const CliResult set = Cli({"options", "DOWNLOAD/DELAY=0"});
        EXPECT_EQ(set.exitCode, 0) << set.err;
    }

    [[nodiscard]] CliResult Cli(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(),
                         {"--config-dir", dir.Path().string(), "--profiles", (dir / "Fotorake.prf").string()});
        return RunCli(arguments);
    }
    [[nodiscard]] std::unique_ptr<CliProcess> Start(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(),
                         {"--config-dir", dir.Path().string(), "--profiles", (dir / "Fotorake.prf").string()});
        return std::make_unique<CliProcess>(arguments);
    }

    [[nodiscard]] std::multiset<std::string> Listed() const
    {
        const CliResult listed = Cli({"pictures", project, "--format", "json"});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        return ListedNames(listed.out);
    }

    [[nodiscard]] std::multiset<std::string> StoredFiles() const
    {
        std::multiset<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            if (entry.is_regular_file() && entry.path().parent_path() != folder.parent_path())
                names.insert(entry.path().parent_path().filename().string() + "\\" + entry.path().filename().string());
        }
        return names;
    }

    [[nodiscard]] std::size_t LogRows() const
    {
        const std::string log = ReadFileBytes(folder / kErrorLogFile);
        std::size_t rows = 0;
        for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2))
            ++rows;
        return rows;
    }

    [[nodiscard]] bool Paused() const
    {
        return std::filesystem::exists(folder / kPauseVisitedFile) && std::filesystem::exists(folder / kPauseQueueFile);
    }

    TempDir dir;
    const std::string project = (dir / "g.FRP").string();
    const std::filesystem::path folder = dir / "g.files/";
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
    EXPECT_EQ(paused.exitCode, 1) << paused.err;
    EXPECT_NE(paused.err.find("Download Paused, but the paused state could not be saved: Is a directory."),
              std::string::npos)
        << paused.err;
}

// A full disk pauses the run before any picture fails to be written, with whole pause files; the
// project copied to a larger disk resumes to the same pictures as a run that was never interrupted.
TEST_F(CliCrawl, FullDiskPausesEarlyWithWholePauseFilesAndResumesElsewhere)
{
    const SmallDisk small(dir / "small", "3m");
    if (!small.Mounted())
        GTEST_SKIP() << small.Reason();
    HttpTestServer server;
    std::string page = "<html><body>";
    for (int i = 0; i < 24; ++i)
    {
        const std::string path = "/big/" + std::to_string(i) + ".bmp";
        server.Route(path, TextReply(MakeBmp(220 + i, 220).bytes, "image/bmp"));
        page += "<img src=\"" + path + "\">";
    }
    server.Route("/big/index.html", TextReply(page + "</body></html>"));
    const std::string start = server.Url("/big/index.html");
    ASSERT_EQ(Cli({"options", "DOWNLOAD/FREESPACE=1"}).exitCode, 0);
    const std::filesystem::path smallProject = dir / "small" / "g.FRP";
    const std::filesystem::path smallFolder = dir / "small" / "g.files";

    const CliResult full = Cli({"crawl", start, "--out", smallProject.string(), "--connections", "2", "--json"});
    ASSERT_EQ(full.exitCode, 3) << full.err;
    EXPECT_NE(full.err.find("Disk space less than the limit,download Paused."), std::string::npos) << full.err;
    const long long stored = JsonNumber(full.out, "picturesDownloaded");
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 24);
    EXPECT_EQ(ReadFileBytes(smallFolder / kErrorLogFile).find("Can't write local file"), std::string::npos);
    const std::string visited = ReadFileBytes(smallFolder / kPauseVisitedFile);
    const std::string queue = ReadFileBytes(smallFolder / kPauseQueueFile);
    EXPECT_EQ(visited.size(), 16u * 25);
    ASSERT_GE(queue.size(), 4u);
    const std::uint32_t queued = static_cast<unsigned char>(queue[0]) | static_cast<unsigned char>(queue[1]) << 8 |
                                 static_cast<unsigned char>(queue[2]) << 16 |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(queue[3])) << 24;
    EXPECT_EQ(queue.size(), 4 + 844u * queued);
    EXPECT_EQ(static_cast<long long>(queued) + stored, 24);
    EXPECT_FALSE(std::filesystem::exists(smallFolder / "Pause.reserve"));

    std::filesystem::copy_file(smallProject, project);
    std::filesystem::copy(smallFolder, folder, std::filesystem::copy_options::recursive);
    const CliResult resumed = Cli({"run", project, "--resume", "--json"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_EQ(JsonNumber(resumed.out, "picturesDownloaded"), 24 - stored);

    const std::string other = (dir / "other.FRP").string();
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

    const std::vector<std::vector<std::string>> wrong = {
        {"run", project, "--resume", "--restart"}, {"run", project, "--connections", "0"},
        {"run", project, "--delay", "-1"},         {"run", project, "--retry", "many"},
        {"crawl", "http://127.0.0.1:9/"},
    };
    for (const auto& arguments : wrong)
        EXPECT_EQ(Cli(arguments).exitCode, 2) << arguments[2];
}
} // namespace
