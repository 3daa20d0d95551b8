#include <atomic>
#include <chrono>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

constexpr int kPairs = 12;

// A gallery page whose thumbnails link their full pictures: kPairs plain pairs, one through a picture
// element with a srcset source, one whose original answers 404, one whose original is narrower than
// the test's profile takes; and a second page that shows the first preview on its own.
class PairGallery
{
public:
    // With `slow`, the originals arrive in pieces over about half a second each, and the missing one
    // stalls inside a picture on its first request, so that a pause finds it unfinished; it is gone
    // when asked again.
    explicit PairGallery(bool slow = false)
    {
        std::string page = "<html><body><a href=\"/other.html\">more</a>\n";
        for (int i = 0; i < kPairs; ++i)
        {
            const std::string name = std::to_string(i) + ".png";
            Serve("/big/" + name, MakePng(200 + i, 150, 2, 8).bytes, slow);
            Serve("/small/" + name, MakePng(40 + i, 30, 2, 8).bytes, false);
            page += "<a href=\"/big/" + name + "\"><img src=\"/small/" + name + "\" alt=\"p" + name + "\"></a>\n";
        }
        Serve("/big/picture.png", MakePng(230, 150, 2, 8).bytes, slow);
        Serve("/small/source.png", MakePng(95, 30, 2, 8).bytes, false);
        Serve("/small/picture.png", MakePng(96, 30, 2, 8).bytes, false);
        page += "<a href=\"/big/picture.png\"><picture><source srcset=\"/small/source.png 1x\">"
                "<img src=\"/small/picture.png\"></picture></a>\n";

        const std::string vanishing = MakePng(240, 150, 2, 8).bytes;
        server.Route("/big/missing.png",
                     [this, slow, vanishing](const RecordedRequest&)
                     {
                         if (slow && missingAsked_.fetch_add(1) == 0)
                         {
                             CannedReply stalled = TextReply(vanishing, "image/png");
                             stalled.stallAfter = vanishing.size() / 2;
                             return stalled;
                         }
                         CannedReply gone = TextReply("gone", "text/plain");
                         gone.status = 404;
                         return gone;
                     });
        Serve("/small/missing.png", MakePng(97, 30, 2, 8).bytes, false);
        page += "<a href=\"/big/missing.png\"><img src=\"/small/missing.png\"></a>\n";

        Serve("/big/narrow.png", MakePng(10, 8, 2, 8).bytes, false);
        Serve("/small/narrow.png", MakePng(98, 30, 2, 8).bytes, false);
        page += "<a href=\"/big/narrow.png\"><img src=\"/small/narrow.png\"></a>\n";

        server.Route("/index.html", TextReply(page + "</body></html>"));
        server.Route("/other.html", TextReply("<html><body><img src=\"/small/0.png\"></body></html>"));
    }

    // The picture paths asked for, each as often as it was asked.
    [[nodiscard]] std::multiset<std::string> PicturesAsked(std::string_view folder) const
    {
        std::multiset<std::string> paths;
        for (const RecordedRequest& request : server.Requests())
        {
            if (request.Path().starts_with(folder))
                paths.insert(request.Path());
        }
        return paths;
    }

    HttpTestServer server;

private:
    void Serve(const std::string& path, const std::string& bytes, bool slow)
    {
        CannedReply picture = TextReply(bytes, "image/png");
        if (slow)
        {
            picture.pieceSize = bytes.size() / 4 + 1;
            picture.pieceDelay = 150ms;
        }
        server.Route(path, picture);
    }

    std::atomic<int> missingAsked_{0};
};

class CliOriginals : public CliFixture
{
protected:
    // A profile that refuses pictures narrower than 30 pixels.
    std::string NarrowProfile() const
    {
        const CliResult added = Cli({"profile", "add", "wide", "minWidth=30"});
        EXPECT_EQ(added.exitCode, 0) << added.err;
        return added.out.substr(0, added.out.find('\n'));
    }

    // The address paths of the pictures the project lists.
    std::multiset<std::string> StoredPaths() const
    {
        const CliResult listed = Cli({"pictures", project, "--format", "json"});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        std::multiset<std::string> paths;
        const std::regex fileName("\"fileName\":\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(listed.out.begin(), listed.out.end(), fileName);
             it != std::sregex_iterator(); ++it)
            paths.insert((*it)[1].str());
        return paths;
    }

    static std::multiset<std::string> Originals()
    {
        std::multiset<std::string> names = {"picture.png"};
        for (int i = 0; i < kPairs; ++i)
            names.insert(std::to_string(i) + ".png");
        return names;
    }
};
} // namespace

TEST_F(CliOriginals, OriginalsAreTakenAndPreviewsOnlyStandInForOnesThatCannotBeHad)
{
    PairGallery gallery;
    const std::string logFile = (dir / "links.log").string();
    const CliResult crawl = Cli({"crawl", gallery.server.Url("/index.html"), "--out", project, "--originals-only",
                                 "--profile", NarrowProfile(), "--log", logFile, "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;

    // Every original asked once; of the previews only those whose originals failed or were refused.
    std::multiset<std::string> bigAsked;
    for (const std::string& name : Originals())
        bigAsked.insert("/big/" + name);
    bigAsked.insert({"/big/missing.png", "/big/narrow.png"});
    EXPECT_EQ(gallery.PicturesAsked("/big/"), bigAsked);
    EXPECT_EQ(gallery.PicturesAsked("/small/"),
              (std::multiset<std::string>{"/small/missing.png", "/small/narrow.png"}));

    // Pictures are listed under the file name of their address: the originals, and the two stand-ins.
    std::multiset<std::string> stored = Originals();
    stored.insert({"missing.png", "narrow.png"});
    EXPECT_EQ(StoredPaths(), stored);
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), kPairs + 3);
    EXPECT_EQ(JsonNumber(crawl.out, "pictureErrors"), 1);
    EXPECT_EQ(JsonNumber(crawl.out, "picturesFiltered"), 1);
    // Each preview not fetched is counted and logged with its reason.
    EXPECT_EQ(JsonNumber(crawl.out, "preview"), kPairs + 2);
    const std::string log = ReadFileBytes(logFile);
    EXPECT_NE(log.find("/small/3.png"), std::string::npos) << log;
    EXPECT_NE(log.find("its original was stored"), std::string::npos) << log;
}

TEST_F(CliOriginals, WithoutTheOptionPreviewsAndOriginalsAreBothStored)
{
    PairGallery gallery;
    const CliResult crawl =
        Cli({"crawl", gallery.server.Url("/index.html"), "--out", project, "--profile", NarrowProfile(), "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    EXPECT_EQ(JsonNumber(crawl.out, "preview"), 0);
    // The originals, then the previews (two of the picture element), all stored under the same names.
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 2 * (kPairs + 1) + 3);
    EXPECT_EQ(gallery.PicturesAsked("/small/").size(), static_cast<std::size_t>(kPairs + 4));
}

TEST_F(CliOriginals, APauseAndAResumeKeepHoldingThePreviews)
{
    PairGallery gallery(true);
    const CliResult paused = Cli({"crawl", gallery.server.Url("/index.html"), "--out", project, "--originals-only",
                                  "--profile", NarrowProfile(), "--connections", "2", "--pause-after", "2", "--json"});
    ASSERT_EQ(paused.exitCode, 3) << paused.err;
    ASSERT_TRUE(Paused());
    ASSERT_LT(JsonNumber(paused.out, "picturesDownloaded"), kPairs + 3);
    // Unfinished at the pause: its preview waits in the pause state.
    EXPECT_EQ(gallery.PicturesAsked("/big/").count("/big/missing.png"), 1u);
    EXPECT_EQ(gallery.PicturesAsked("/small/").count("/small/missing.png"), 0u);

    const CliResult resumed = Cli({"run", project, "--resume", "--json"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_EQ(JsonText(resumed.out, "end"), "completed");
    EXPECT_EQ(gallery.PicturesAsked("/small/"),
              (std::multiset<std::string>{"/small/missing.png", "/small/narrow.png"}));
    std::multiset<std::string> stored = Originals();
    stored.insert({"missing.png", "narrow.png"});
    EXPECT_EQ(StoredPaths(), stored);
    EXPECT_FALSE(Paused());
}

TEST_F(CliOriginals, TheOptionIsSetAndClearedByTheTaskCommandsAndListed)
{
    ASSERT_EQ(Cli({"new", project}).exitCode, 0);
    const CliResult added = Cli({"task", "add", project, "http://127.0.0.1/", "--originals-only"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const std::string id = added.out.substr(0, added.out.find('\n'));
    const auto listed = [this] { return Cli({"task", "list", project, "--format", "json"}).out; };
    EXPECT_NE(listed().find("\"originalsOnly\":1"), std::string::npos) << listed();

    ASSERT_EQ(Cli({"task", "set", project, id, "--no-originals-only"}).exitCode, 0);
    EXPECT_EQ(listed().find("\"originalsOnly\":1"), std::string::npos) << listed();
    const CliResult text = Cli({"task", "list", project});
    EXPECT_NE(text.out.find("\toriginalsOnly\n"), std::string::npos) << text.out;

    const CliResult both = Cli({"task", "set", project, id, "--originals-only", "--no-originals-only"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("exclude each other"), std::string::npos) << both.err;
}
