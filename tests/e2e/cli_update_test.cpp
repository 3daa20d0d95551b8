/*
 * Checks update runs end to end. A project keeps a file of stored picture addresses, and a run
 * with --update skips every address recorded there. Such a run asks the server again only for
 * pages and for addresses that never yielded a picture. The tests compare the requests the server
 * recorded after a mark with expected paths, and read the address file back as MD5 digests. They
 * cover an unchanged site, a grown site, a project without the file, a damaged file, and paused
 * and aborted runs.
 */
#include <csignal>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/harvested_address_file.h"
#include "platform/md5.h"
#include "tests/e2e/served_galleries.h"
#include "tests/support/cli_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/wait_for.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

class CliUpdate : public CliFixture
{
protected:
    // The digests the project's file of stored addresses holds.
    [[nodiscard]] std::set<Md5Digest> HarvestedDigests() const
    {
        // Fails the test, without stopping it, unless the file reads cleanly. The set collapses
        // any digest stored twice.
        const HarvestedAddressRead read = ReadHarvestedAddressFile(folder / kHarvestedAddressFile);
        EXPECT_EQ(read.status, HarvestedAddressRead::Status::Read) << read.problem;
        return {read.digests.begin(), read.digests.end()};
    }

    // The file names (from their addresses) of the pictures the project lists.
    [[nodiscard]] std::set<std::string> ListedFileNames() const
    {
        const CliResult listed = Cli({"pictures", project, "--format", "json"});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        std::set<std::string> names;
        const std::regex fileName("\"fileName\":\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(listed.out.begin(), listed.out.end(), fileName);
             it != std::sregex_iterator(); ++it)
            names.insert((*it)[1].str());
        return names;
    }
};

// The paths a server was asked for from the request with this index on, pages left out.
std::multiset<std::string> PicturePathsAskedFrom(const HttpTestServer& server, std::size_t first)
{
    // A multiset, so a picture asked for twice appears twice and a repeated download shows in the
    // comparison.
    std::multiset<std::string> paths;
    const std::vector<RecordedRequest> requests = server.Requests();
    for (std::size_t i = first; i < requests.size(); ++i)
    {
        // Pages and the host's robots.txt are asked for on every run.
        const std::string path = requests[i].Path();
        if (!path.ends_with(".html") && path != "/robots.txt")
            paths.insert(path);
    }
    return paths;
}

// Only .html requests from index first on, kept as a multiset so the number of times each page was
// asked for matters.
std::multiset<std::string> PagePathsAskedFrom(const HttpTestServer& server, std::size_t first)
{
    std::multiset<std::string> paths;
    const std::vector<RecordedRequest> requests = server.Requests();
    for (std::size_t i = first; i < requests.size(); ++i)
    {
        if (requests[i].Path().ends_with(".html"))
            paths.insert(requests[i].Path());
    }
    return paths;
}

// Writes each picture under the page's folder at its path minus the leading slash, creating
// directories as needed, and inserts an img tag for it before </body>. If the page has no </body>,
// find returns npos and the insert throws std::out_of_range.
void AddPicturesToPage(const std::filesystem::path& page,
                       const std::vector<std::pair<std::string, std::string>>& pictures)
{
    std::string html = ReadFileBytes(page);
    std::string tags;
    for (const auto& [path, bytes] : pictures)
    {
        const std::filesystem::path file = page.parent_path() / path.substr(1);
        std::filesystem::create_directories(file.parent_path());
        WriteFileBytes(file, bytes);
        tags += "<p><img src=\"" + path + "\"></p>\n";
    }
    html.insert(html.find("</body>"), tags);
    WriteFileBytes(page, html);
}
} // namespace

TEST_F(CliUpdate, UnchangedSiteGivesNoPictureAgainAndNewPicturesAreFetchedAlone)
{
    ServedGallery gallery;
    HttpTestServer& server = gallery.server;
    const std::vector<std::string> crawlFlags = {"--page-scope", "site", "--picture-scope", "site", "--json"};
    std::vector<std::string> crawl = {"crawl", server.Url("/index.html"), "--out", project};
    crawl.insert(crawl.end(), crawlFlags.begin(), crawlFlags.end());
    const CliResult first = Cli(crawl);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const long long stored = JsonNumber(first.out, "picturesDownloaded");
    const long long duplicates = JsonNumber(first.out, "duplicatePictures");
    ASSERT_GT(stored, 0);
    ASSERT_GT(duplicates, 0) << "the gallery shows pictures under a second address";
    // A fresh project has nothing to skip.
    EXPECT_EQ(JsonNumber(first.out, "picturesSkipped"), 0);
    // Every address whose picture the library holds, stored or found a duplicate of a stored one.
    EXPECT_EQ(HarvestedDigests().size(), static_cast<std::size_t>(stored + duplicates));
    // Snapshots of the listing, both data files and the pages asked for, compared after the update
    // run.
    const std::multiset<std::string> listed = Listed();
    const std::string database = ReadFileBytes(folder / "FotoInfo.dat");
    const std::string thumbnails = ReadFileBytes(folder / "Thumbnail.dat");
    const std::multiset<std::string> firstPages = PagePathsAskedFrom(server, 0);

    // The site unchanged: pages are fetched again, no picture is.
    std::size_t mark = server.Requests().size();
    const CliResult unchanged = Cli({"run", project, "--update", "--json"});
    ASSERT_EQ(unchanged.exitCode, 0) << unchanged.err;
    // Every stored picture and every duplicate found is skipped by its address.
    EXPECT_EQ(JsonNumber(unchanged.out, "picturesSkipped"), stored + duplicates);
    EXPECT_EQ(JsonNumber(unchanged.out, "picturesDownloaded"), 0);
    EXPECT_EQ(JsonNumber(unchanged.out, "duplicatePictures"), 0);
    EXPECT_EQ(JsonNumber(unchanged.out, "pagesDownloaded"), JsonNumber(first.out, "pagesDownloaded"));
    EXPECT_EQ(PagePathsAskedFrom(server, mark), firstPages);
    // Only the addresses that never gave a picture are asked again: a redirection (its target is
    // skipped) and a picture that is missing.
    EXPECT_EQ(PicturePathsAskedFrom(server, mark), (std::multiset<std::string>{"/img/missing.png", "/moved.png"}));
    EXPECT_EQ(Listed(), listed);
    EXPECT_EQ(StoredFiles(), listed);
    // The database and thumbnail files stay byte-for-byte the same.
    EXPECT_EQ(ReadFileBytes(folder / "FotoInfo.dat"), database);
    EXPECT_EQ(ReadFileBytes(folder / "Thumbnail.dat"), thumbnails);
    EXPECT_EQ(HarvestedDigests().size(), static_cast<std::size_t>(stored + duplicates));

    // Three new pictures on the front page: exactly those are fetched.
    AddPicturesToPage(gallery.site.Root() / "index.html", {{"/new/a.png", MakePng(91, 13, 2, 8).bytes},
                                                           {"/new/b.jpg", MakeJpeg(92, 14).bytes},
                                                           {"/new/c.bmp", MakeBmp(93, 15).bytes}});
    mark = server.Requests().size();
    const CliResult grown = Cli({"run", project, "--update", "--json"});
    ASSERT_EQ(grown.exitCode, 0) << grown.err;
    // Only the three new pictures download. The two addresses that never gave a picture are asked
    // for again, as before.
    EXPECT_EQ(JsonNumber(grown.out, "picturesDownloaded"), 3);
    EXPECT_EQ(JsonNumber(grown.out, "picturesSkipped"), stored + duplicates);
    EXPECT_EQ(PicturePathsAskedFrom(server, mark),
              (std::multiset<std::string>{"/img/missing.png", "/moved.png", "/new/a.png", "/new/b.jpg", "/new/c.bmp"}));
    EXPECT_EQ(Listed().size(), listed.size() + 3);
    EXPECT_EQ(StoredFiles(), Listed());
    // The new pictures' addresses are added to the file.
    EXPECT_EQ(HarvestedDigests().size(), static_cast<std::size_t>(stored + duplicates + 3));

    // Without --update every picture is asked for again, and refused as a duplicate by its content.
    mark = server.Requests().size();
    const CliResult full = Cli({"run", project, "--json"});
    ASSERT_EQ(full.exitCode, 0) << full.err;
    // Without --update nothing is skipped. Every picture is fetched, new ones included, and since
    // its content is already held it is counted as a duplicate.
    EXPECT_EQ(JsonNumber(full.out, "picturesSkipped"), 0);
    EXPECT_EQ(JsonNumber(full.out, "picturesDownloaded"), 0);
    EXPECT_EQ(JsonNumber(full.out, "duplicatePictures"), stored + duplicates + 3);
}

TEST_F(CliUpdate, AProjectWithoutTheFileLearnsItsAddressesOnItsFirstRun)
{
    ServedGallery gallery;
    HttpTestServer& server = gallery.server;
    ASSERT_EQ(Cli({"crawl", server.Url("/index.html"), "--out", project, "--json"}).exitCode, 0);
    // As a project made before the file existed, or copied from elsewhere.
    ASSERT_TRUE(std::filesystem::remove(folder / kHarvestedAddressFile));
    const std::multiset<std::string> listed = Listed();

    const CliResult learning = Cli({"run", project, "--update", "--json"});
    ASSERT_EQ(learning.exitCode, 0) << learning.err;
    // Without the file nothing is skipped. Every picture comes back a duplicate of one already
    // stored, so nothing downloads and the listing stays the same.
    EXPECT_EQ(JsonNumber(learning.out, "picturesSkipped"), 0);
    EXPECT_EQ(JsonNumber(learning.out, "picturesDownloaded"), 0);
    EXPECT_EQ(Listed(), listed);

    const std::size_t mark = server.Requests().size();
    const CliResult skipping = Cli({"run", project, "--update", "--json"});
    ASSERT_EQ(skipping.exitCode, 0) << skipping.err;
    // The learning run recorded an address for each duplicate it met, so the next run skips
    // exactly that many.
    EXPECT_EQ(JsonNumber(skipping.out, "picturesSkipped"), JsonNumber(learning.out, "duplicatePictures"));
    EXPECT_EQ(PicturePathsAskedFrom(server, mark), (std::multiset<std::string>{"/img/missing.png", "/moved.png"}));
}

TEST_F(CliUpdate, DamagedFileIsReportedSetAsideAndReplaced)
{
    ServedGallery gallery;
    ASSERT_EQ(Cli({"crawl", gallery.server.Url("/index.html"), "--out", project}).exitCode, 0);
    const std::string whole = ReadFileBytes(folder / kHarvestedAddressFile);
    // Cuts the last seven bytes off the file.
    WriteFileBytes(folder / kHarvestedAddressFile, whole.substr(0, whole.size() - 7));

    const CliResult run = Cli({"run", project, "--update", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The damage is reported on standard error, and the run carries on without skipping anything.
    EXPECT_NE(run.err.find("is damaged: it is cut short"), std::string::npos) << run.err;
    EXPECT_EQ(JsonNumber(run.out, "picturesSkipped"), 0);
    // The damaged bytes are kept aside under kHarvestedAddressDamaged.
    EXPECT_EQ(ReadFileBytes(folder / kHarvestedAddressDamaged), whole.substr(0, whole.size() - 7));
    // Every picture came back a duplicate of one stored, so the new file holds every address again.
    EXPECT_EQ(ReadFileBytes(folder / kHarvestedAddressFile), whole);
}

TEST_F(CliUpdate, PausedAndAbortedRunsKeepTheAddressesTheyStored)
{
    SlowGallery site;
    // Digests are the MD5 of each picture's full address on the server, /slow/<name>.
    const auto addressesOf = [&](const std::set<std::string>& fileNames)
    {
        std::set<Md5Digest> digests;
        for (const std::string& name : fileNames)
            digests.insert(Md5(site.server.Url("/slow/" + name)));
        return digests;
    };

    // Each worker asks for its next picture only once the last one is stored: the start page and five
    // pictures in flight, so more than twelve requests mean at least seven pictures stored.
    auto pausing = Start({"crawl", site.start, "--out", project, "--connections", "5", "--json"});
    ASSERT_TRUE(WaitFor([&] { return site.server.Requests().size() > 12; }, 20s));
    // A single SIGINT ends the run with exit code 3 and leaves the project paused.
    pausing->Signal(SIGINT);
    const CliResult paused = pausing->Wait();
    ASSERT_EQ(paused.exitCode, 3) << paused.err;
    ASSERT_TRUE(Paused());
    const std::set<std::string> afterPause = ListedFileNames();
    ASSERT_FALSE(afterPause.empty());
    // Every picture listed after the pause has its address recorded, and no other address is
    // recorded.
    EXPECT_EQ(HarvestedDigests(), addressesOf(afterPause));

    const std::size_t before = site.server.Requests().size();
    auto aborting = Start({"run", project, "--resume", "--update", "--connections", "5", "--json"});
    // Waits for more than eight new requests. The second SIGINT turns the pause into an abort.
    ASSERT_TRUE(WaitFor([&] { return site.server.Requests().size() > before + 8; }, 20s));
    aborting->Signal(SIGINT);
    aborting->Signal(SIGINT);
    const CliResult aborted = aborting->Wait();
    ASSERT_EQ(JsonText(aborted.out, "end"), "aborted") << aborted.err;
    const std::set<std::string> afterAbort = ListedFileNames();
    EXPECT_GT(afterAbort.size(), afterPause.size());
    // Fewer than all 30 pictures, so the final run still has pictures to fetch.
    EXPECT_LT(afterAbort.size(), 30u);
    EXPECT_EQ(HarvestedDigests(), addressesOf(afterAbort));

    // A fresh update run asks for exactly the pictures no run stored.
    const std::size_t mark = site.server.Requests().size();
    const CliResult rest = Cli({"run", project, "--update", "--json"});
    ASSERT_EQ(rest.exitCode, 0) << rest.err;
    std::multiset<std::string> expected;
    // The pictures are named 0.png to 29.png; each one not stored after the abort is expected to
    // be asked for.
    for (int i = 0; i < 30; ++i)
    {
        const std::string name = std::to_string(i) + ".png";
        if (!afterAbort.contains(name))
            expected.insert("/slow/" + name);
    }
    EXPECT_EQ(PicturePathsAskedFrom(site.server, mark), expected);
    // The stored pictures are skipped and the rest downloaded, which reaches all 30 pictures and
    // 30 addresses.
    EXPECT_EQ(JsonNumber(rest.out, "picturesSkipped"), static_cast<long long>(afterAbort.size()));
    EXPECT_EQ(JsonNumber(rest.out, "picturesDownloaded"), static_cast<long long>(expected.size()));
    EXPECT_EQ(ListedFileNames().size(), 30u);
    EXPECT_EQ(HarvestedDigests().size(), 30u);
}
