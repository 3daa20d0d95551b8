/*
 * Checks the similar command end to end: grouping of look-alike pictures, best-first ranking,
 * checking the extra copies and the distance option. It also checks the bandwidth-saved counter
 * for refused pictures, and the pairing of linked previews with their originals. Each fixture
 * serves a generated site from a local HTTP server and crawls or routes it before any test body
 * runs. Groups are read back from the JSON output with GroupsOf. Membership is judged against sets
 * the site built while making its pictures: familyOf, originals and previews.
 */
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "model/picture_hash_store.h"
#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/look_alike_pictures.h"

using namespace fotorake;

namespace
{
// A page of three originals, each with its four altered copies, and four unrelated photographs.
class LookAlikeSite
{
public:
    LookAlikeSite()
    {
        std::string page = "<html><body>";
        // Writes each file into the served folder, links it from the page and records its family.
        // A repeated file name would overwrite the earlier family.
        auto add = [&](const LookAlikeFile& file, int family)
        {
            WriteFileBytes(folder / file.name, file.bytes);
            page += "<img src=\"/" + file.name + "\">";
            familyOf[file.name] = family;
        };
        for (int i = 0; i < 3; ++i)
        {
            // Widths 640, 560 and 480 with different seeds keep the three families apart. The
            // first file returned is taken as the original.
            const auto files = OriginalAndCopies("o" + std::to_string(i), 300 + i, 640 - 80 * i, 480);
            originals.insert(files.front().name);
            for (const LookAlikeFile& file : files)
                add(file, i);
        }
        for (int i = 0; i < 4; ++i)
        {
            const LookAlikeFile file{"u" + std::to_string(i) + ".jpg",
                                     JpegAtQuality(PhotoLikeBitmap(500, 375, 900 + i), 85)};
            unrelated.insert(file.name);
            // Families 10 to 13 give each unrelated photograph a family of its own, so any group
            // that holds one fails the family check below.
            add(file, 10 + i);
        }
        WriteFileBytes(folder / "index.html", page + "</body></html>");
        server.ServeFolder(folder.Path());
    }

    TempDir folder;
    HttpTestServer server;
    // Maps each file name to its family number: 0 to 2 for an original and its copies, 10 and up
    // for each unrelated picture.
    std::map<std::string, int> familyOf;
    std::set<std::string> originals;
    std::set<std::string> unrelated;
};

struct ListedGroup
{
    std::vector<std::string> fileNames; // best first
    // Parallel to fileNames: entry i tells whether that picture was marked best.
    std::vector<bool> best;
};

std::vector<ListedGroup> GroupsOf(const std::string& json)
{
    std::vector<ListedGroup> groups;
    // The lazy capture stops at the first ]} after the pictures array opens, and . matches no
    // newline. Each group must therefore sit on one line, with no field inside it containing ]}.
    const std::regex group(R"(\{"group":\d+,"pictures":\[(.*?)\]\})");
    // In each picture object, fileName must come before best. The lazy gap pairs each name with
    // the nearest best that follows it.
    const std::regex picture(R"re("fileName":"([^"]*)".*?"best":(true|false))re");
    for (auto g = std::sregex_iterator(json.begin(), json.end(), group); g != std::sregex_iterator(); ++g)
    {
        ListedGroup listed;
        const std::string members = (*g)[1];
        for (auto p = std::sregex_iterator(members.begin(), members.end(), picture); p != std::sregex_iterator(); ++p)
        {
            listed.fileNames.push_back((*p)[1]);
            listed.best.push_back((*p)[2] == "true");
        }
        groups.push_back(listed);
    }
    return groups;
}

class CliSimilar : public CliFixture
{
protected:
    void SetUp() override
    {
        // Every test starts from a crawled project. SetUp's ASSERTs stop the test before its body
        // runs if the crawl fails.
        const CliResult crawl = Cli({"crawl", site.server.Url("/index.html"), "--out", project, "--json"});
        ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
        // 19 pictures: three families of five plus four unrelated photographs.
        ASSERT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 19);
    }

    [[nodiscard]] std::set<std::string> ListedFileNames() const
    {
        // Reads the listing afresh on every call, so it reflects any deletions made earlier in the
        // test. The set ignores order and repeats.
        const std::string json = Cli({"pictures", project, "--format", "json"}).out;
        std::set<std::string> names;
        const std::regex name(R"re("fileName":"([^"]*)")re");
        for (auto m = std::sregex_iterator(json.begin(), json.end(), name); m != std::sregex_iterator(); ++m)
            names.insert((*m)[1]);
        return names;
    }

    // Constructed with the fixture, before SetUp runs, so the site is already served when the
    // crawl starts.
    LookAlikeSite site;
};

TEST_F(CliSimilar, GroupsEachOriginalWithItsCopiesBestFirstAndNothingUnrelated)
{
    const CliResult similar = Cli({"similar", project, "--format", "json"});
    ASSERT_EQ(similar.exitCode, 0) << similar.err;
    const auto groups = GroupsOf(similar.out);
    // One group per family: the unrelated photographs must not form groups of their own.
    ASSERT_EQ(groups.size(), 3u) << similar.out;
    for (const ListedGroup& group : groups)
    {
        ASSERT_EQ(group.fileNames.size(), 5u) << similar.out;
        // The original has the most pixels, and more bytes than its quality-60 copy of the same size.
        EXPECT_TRUE(site.originals.contains(group.fileNames.front())) << group.fileNames.front();
        // Only the first entry is marked best.
        EXPECT_EQ(group.best, (std::vector<bool>{true, false, false, false, false}));
        for (const std::string& name : group.fileNames)
            EXPECT_EQ(site.familyOf.at(name), site.familyOf.at(group.fileNames.front())) << name;
    }
    // Running similar leaves the picture-hash file in the project folder.
    EXPECT_TRUE(std::filesystem::exists(folder / PictureHashStore::kFileName));

    // The text listing: a header and one line per grouped picture.
    const CliResult text = Cli({"similar", project});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "group\trank\tid\tsize\twidth\theight\tdistance\tfileName\tsavedName");
    // One header line plus 15 grouped pictures gives 16 newlines, since every line ends in one.
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 16);
}

TEST_F(CliSimilar, CheckingTheExtraCopiesThenDeletingThemLeavesTheBestOfEachGroup)
{
    // A best picture that was checked before is unchecked, so that deleting cannot take a whole group.
    const CliResult checkAll = Cli({"check", project});
    ASSERT_EQ(checkAll.exitCode, 0) << checkAll.err;
    const CliResult uncheckAll = Cli({"uncheck", project});
    ASSERT_EQ(uncheckAll.exitCode, 0) << uncheckAll.err;

    // With every mark cleared, --check-extra marks the four non-best pictures of each of the three
    // groups: 12 in all.
    const CliResult check = Cli({"similar", project, "--check-extra"});
    ASSERT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.err.find("Checked 12 items."), std::string::npos) << check.err;
    const CliResult remove = Cli({"--yes", "delete-checked", project});
    ASSERT_EQ(remove.exitCode, 0) << remove.err;

    // The survivors are the three originals and the four unrelated photographs, seven names.
    std::set<std::string> expected = site.originals;
    expected.insert(site.unrelated.begin(), site.unrelated.end());
    EXPECT_EQ(ListedFileNames(), expected);
    // With the copies gone, nothing is alike any more.
    const CliResult again = Cli({"similar", project, "--format", "json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // An empty JSON array: no group is left.
    EXPECT_EQ(again.out, "[]\n");
}

TEST_F(CliSimilar, DistanceIsCheckedAndWidensOrNarrowsTheGroups)
{
    // Distances outside 0 to 32 and values that are not numbers are refused with exit code 2, as
    // is a call without a project.
    for (const char* bad : {"-1", "33", "ten"})
        EXPECT_EQ(Cli({"similar", project, "--distance", bad}).exitCode, 2) << bad;
    EXPECT_EQ(Cli({"similar"}).exitCode, 2);
    const CliResult none = Cli({"similar", project, "--distance", "0", "--format", "json"});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    // At distance 0 no family is grouped whole. If no group forms at all, the loop checks nothing
    // and still passes.
    for (const ListedGroup& group : GroupsOf(none.out))
        EXPECT_LT(group.fileNames.size(), 5u);
    const CliResult all = Cli({"similar", project, "--distance", "32", "--format", "json"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const auto wide = GroupsOf(all.out);
    std::size_t grouped = 0;
    for (const ListedGroup& group : wide)
        grouped += group.fileNames.size();
    // The 15 family members alone cannot exceed 15, so the widest distance must pull at least one
    // unrelated photograph into a group.
    EXPECT_GT(grouped, 15u);
}
} // namespace

namespace
{
// Pictures that a profile refuses from their first bytes: what was not downloaded is counted from each
// one's Content-Length, kept across runs and shown by the report.
class CliSavedBandwidth : public CliFixture
{
protected:
    CliSavedBandwidth()
    {
        // A large, finely detailed JPEG, 1200 pixels wide, so a maxWidth of 800 refuses it.
        wide = JpegAtQuality(PhotoLikeBitmap(1200, 900, 77), 95);
        server.Route("/index.html",
                     [](const RecordedRequest&) {
                         return TextReply("<img src=\"/wide.jpg\"><img src=\"/unsized.jpg\"><img src=\"/small.jpg\">");
                     });
        // Handlers capture this and read wide when a request arrives.
        server.Route("/wide.jpg", [this](const RecordedRequest&) { return TextReply(wide, "image/jpeg"); });
        server.Route("/unsized.jpg",
                     [this](const RecordedRequest&)
                     {
                         // The same picture plus one zero byte, so its content differs from
                         // wide's. It is sent chunked, so it has no Content-Length.
                         CannedReply reply = TextReply(wide + std::string(1, '\0'), "image/jpeg");
                         reply.framing = BodyFraming::Chunked;
                         return reply;
                     });
        // At 200 pixels wide it passes the width limit and is the only picture stored.
        server.Route("/small.jpg", [](const RecordedRequest&)
                     { return TextReply(JpegAtQuality(PhotoLikeBitmap(200, 150, 78), 90), "image/jpeg"); });
    }

    // Crawls with the member profile, which the test must set before calling. A failure is
    // recorded, not fatal, and the output is returned either way.
    [[nodiscard]] std::string Crawl() const
    {
        const CliResult crawl =
            Cli({"crawl", server.Url("/index.html"), "--out", project, "--profile", profile, "--json"});
        EXPECT_EQ(crawl.exitCode, 0) << crawl.err;
        return crawl.out;
    }

    std::string wide;
    HttpTestServer server;
    std::string profile;
};

TEST_F(CliSavedBandwidth, RefusedPicturesWithALengthCountTheBytesLeftUnread)
{
    const CliResult added = Cli({"profile", "add", "narrow", "maxWidth=800"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The profile id is the first line of the command's output.
    profile = added.out.substr(0, added.out.find('\n'));
    const std::string first = Crawl();
    EXPECT_EQ(JsonNumber(first, "picturesDownloaded"), 1);
    EXPECT_EQ(JsonNumber(first, "picturesFiltered"), 2);
    // Only the picture with a Content-Length counts: what was read to judge it is not saved.
    const long long saved = JsonNumber(first, "bytesSaved");
    // At least 8192 bytes and less than 1 MiB were read to judge the picture, so the saving lies
    // between wide's length minus 1 MiB and wide's length minus 8192.
    EXPECT_GT(saved, static_cast<long long>(wide.size()) - 1024 * 1024);
    EXPECT_LE(saved, static_cast<long long>(wide.size()) - 8192);

    const CliResult report = Cli({"report", project, "--format", "json"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    // The report shows the same total the run counted.
    EXPECT_EQ(JsonNumber(report.out, "bytesSaved"), saved);
    EXPECT_EQ(JsonNumber(report.out, "similarGroups"), 0);
    const std::string page = ReadFileBytes(folder / "Report.htm");
    EXPECT_NE(page.find("<tr><td>Bandwidth Saved: </td><td>"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>Similar Groups: </td><td>0</td></tr>"), std::string::npos);

    // A second run adds its own savings to the project's.
    const CliResult again = Cli({"run", project, "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const CliResult later = Cli({"report", project, "--format", "json"});
    // Totals add up across runs: after the second run, the report holds the first saving plus the
    // second's.
    EXPECT_EQ(JsonNumber(later.out, "bytesSaved"), saved + JsonNumber(again.out, "bytesSaved"));
}
} // namespace

namespace
{
// A gallery whose previews, each wrapped in a link to its original, show another picture than the original
// does (a detail, a cover): only the recorded pairs can join them. One more picture stands alone.
class PreviewPairSite
{
public:
    PreviewPairSite()
    {
        std::string page = "<html><body>";
        for (int i = 0; i < kPairs; ++i)
        {
            const std::string original = "/full" + std::to_string(i) + ".jpg";
            const std::string preview = "/small" + std::to_string(i) + ".jpg";
            // Originals and previews use different seeds, so a preview does not resemble its
            // original; only the link around it pairs them.
            server.Route(original, TextReply(JpegAtQuality(PhotoLikeBitmap(640, 480, 500 + i), 90), "image/jpeg"));
            server.Route(preview, TextReply(JpegAtQuality(PhotoLikeBitmap(200, 150, 700 + i), 80), "image/jpeg"));
            page += "<a href=\"" + original + "\"><img src=\"" + preview + "\"></a>";
            // Names are kept without the leading slash, the form fileName takes in listings.
            originals.insert(original.substr(1));
            previews.insert(preview.substr(1));
        }
        server.Route("/alone.jpg", TextReply(JpegAtQuality(PhotoLikeBitmap(400, 300, 900), 85), "image/jpeg"));
        server.Route("/index.html", TextReply(page + "<img src=\"/alone.jpg\"></body></html>"));
    }

    static constexpr int kPairs = 3;
    HttpTestServer server;
    std::set<std::string> originals;
    std::set<std::string> previews;
};

class CliPreviewPairs : public CliFixture
{
protected:
    void SetUp() override
    {
        const CliResult crawl = Cli({"crawl", site.server.Url("/index.html"), "--out", project, "--json"});
        ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
        // Seven pictures: three pairs plus the lone one.
        ASSERT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 2 * PreviewPairSite::kPairs + 1) << crawl.out;
    }

    PreviewPairSite site;
};
} // namespace

TEST_F(CliPreviewPairs, EachPreviewIsGroupedWithItsOriginalHoweverUnlikeTheyLook)
{
    // The report counts the pairs from what the run kept, before anything was compared.
    const CliResult report = Cli({"report", project, "--format", "json"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    // The report counts three groups right after the crawl, before any similar command has run.
    EXPECT_EQ(JsonNumber(report.out, "similarGroups"), PreviewPairSite::kPairs) << report.out;
    EXPECT_NE(ReadFileBytes(folder / "Report.htm").find("<tr><td>Similar Groups: </td><td>3</td></tr>"),
              std::string::npos);

    // Even at distance 0, which joins no two of these pictures by their looks.
    for (const char* distance : {"0", "10"})
    {
        const CliResult similar = Cli({"similar", project, "--distance", distance, "--format", "json"});
        ASSERT_EQ(similar.exitCode, 0) << similar.err;
        const auto groups = GroupsOf(similar.out);
        ASSERT_EQ(groups.size(), static_cast<std::size_t>(PreviewPairSite::kPairs)) << similar.out;
        for (const ListedGroup& group : groups)
        {
            // Each group holds exactly one original and its own preview; alone.jpg joins none.
            ASSERT_EQ(group.fileNames.size(), 2u) << similar.out;
            // The original is the better copy: it has the more pixels.
            EXPECT_TRUE(site.originals.contains(group.fileNames[0])) << similar.out;
            EXPECT_TRUE(site.previews.contains(group.fileNames[1])) << similar.out;
            // Its own pair: full<n> with small<n>.
            EXPECT_EQ(group.fileNames[0].substr(4), group.fileNames[1].substr(5)) << similar.out;
        }
    }

    // Keeping the best of each pair checks the previews and nothing else.
    const CliResult check = Cli({"similar", project, "--check-extra"});
    ASSERT_EQ(check.exitCode, 0) << check.err;
    // Three previews are checked, one per pair.
    EXPECT_NE(check.err.find("Checked 3 items."), std::string::npos) << check.err;
    const CliResult remove = Cli({"--yes", "delete-checked", project});
    ASSERT_EQ(remove.exitCode, 0) << remove.err;
    const std::string left = Cli({"pictures", project, "--format", "json"}).out;
    for (const std::string& preview : site.previews)
        EXPECT_EQ(left.find("\"" + preview + "\""), std::string::npos) << preview;
    for (const std::string& original : site.originals)
        EXPECT_NE(left.find("\"" + original + "\""), std::string::npos) << original;
    EXPECT_NE(left.find("\"alone.jpg\""), std::string::npos);
}
