/*
 * Runs the command-line tool end to end against a local HTTP server to check that download
 * profiles decide which pictures are stored. ProfileSite serves one page of five pictures.
 * CliProfile::RunWithProfile creates a profile, a project and a task, then runs the task. Each
 * test compares the run's JSON counters and the project's listing with the pictures expected to
 * pass. Within one test the output folder and project are removed between runs, so every run
 * starts empty.
 */
#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
// One page showing five pictures of three kinds, small and large.
class ProfileSite
{
public:
    ProfileSite()
    {
        GifOptions gif;
        pictures = {{"small.png", MakePng(24, 24, 2, 8).bytes},
                    {"large.png", MakePng(160, 120, 2, 8).bytes},
                    {"small.jpg", MakeJpeg(30, 30).bytes},
                    {"large.jpg", MakeJpeg(200, 150).bytes},
                    {"wide.gif", MakeGif(150, 40, gif).bytes}};
        std::string page = "<html><body>";
        // std::map iterates by name, so the page links the pictures in alphabetical order. Each
        // picture is served under its own name, with a content type chosen from its extension.
        for (const auto& [name, bytes] : pictures)
        {
            server.Route("/" + name, TextReply(bytes, name.ends_with(".png")   ? "image/png"
                                                      : name.ends_with(".jpg") ? "image/jpeg"
                                                                               : "image/gif"));
            page += "<img src=\"/" + name + "\">";
        }
        server.Route("/index.html", TextReply(page + "</body></html>"));
    }

    // The names of the pictures of at least `bytes` bytes.
    [[nodiscard]] std::set<std::string> AtLeast(std::size_t bytes) const
    {
        std::set<std::string> names;
        for (const auto& [name, content] : pictures)
        {
            // The bound is inclusive. With the median of five sizes as the bound, at least three
            // names come back: the median and the two above it, plus any ties.
            if (content.size() >= bytes)
                names.insert(name);
        }
        return names;
    }

    HttpTestServer server;
    std::map<std::string, std::string> pictures;
};

// Collects every fileName value from a JSON listing. It is a set, so order is ignored and a name
// listed twice counts once.
std::set<std::string> ListedFileNames(const std::string& json)
{
    std::set<std::string> names;
    const std::regex fileName("\"fileName\":\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), fileName); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

// A JPEG whose frame header lies past the first 20 KB, behind a large metadata block.
std::string JpegWithLateFrameHeader(int width, int height)
{
    const std::string plain = MakeJpeg(width, height).bytes;
    constexpr std::size_t kMetadata = 20'000;
    // The two-byte big-endian length counts itself plus the payload. For 20 000 bytes of payload
    // it is 20 002, written as bytes 78 and 34.
    std::string app1 = "\xFF\xE1";
    app1 += static_cast<char>((kMetadata + 2) >> 8);
    app1 += static_cast<char>((kMetadata + 2) & 0xFF);
    // Six bytes of identifier plus 19 994 zero bytes make exactly kMetadata bytes of payload.
    app1 += std::string("Exif\0\0", 6) + std::string(kMetadata - 6, '\0');
    // The block goes right after the picture's first two bytes, so everything that followed them,
    // frame header included, now starts 20 004 bytes later.
    return plain.substr(0, 2) + app1 + plain.substr(2);
}

class CliProfile : public CliFixture
{
protected:
    // A run of one task with a new profile of the given fields: what it stored, and its counters.
    [[nodiscard]] CliResult RunWithProfile(const std::string& startUrl, const std::vector<std::string>& fields) const
    {
        // Every call adds a new profile named narrow; its id is read back from standard output.
        std::vector<std::string> add = {"profile", "add", "narrow"};
        add.insert(add.end(), fields.begin(), fields.end());
        const CliResult profile = Cli(add);
        EXPECT_EQ(profile.exitCode, 0) << profile.err;
        std::string id = profile.out;
        // Drops trailing newlines from the printed id. If the output held only newlines, npos + 1
        // wraps to 0 and the id becomes empty.
        id.erase(id.find_last_not_of('\n') + 1);
        // These EXPECTs record failures without stopping, so the run still happens and the
        // caller's ASSERT on its exit code ends the test.
        EXPECT_EQ(Cli({"new", project}).exitCode, 0);
        const CliResult task = Cli({"task", "add", project, startUrl, "--profile", id});
        EXPECT_EQ(task.exitCode, 0) << task.err;
        return Cli({"run", project, "--json"});
    }
};

TEST_F(CliProfile, EachKindOfLimitFiltersExactlyThePicturesItRefuses)
{
    const ProfileSite site;
    std::vector<std::size_t> sizes;
    for (const auto& [name, bytes] : site.pictures)
        sizes.push_back(bytes.size());
    std::sort(sizes.begin(), sizes.end());
    // The median of the five sizes, which keeps the threshold tied to the generated bytes rather
    // than to a fixed number.
    const std::size_t middleSize = sizes[2];

    struct Case
    {
        std::vector<std::string> fields;
        std::set<std::string> stored;
    };
    // minWidth=100 drops the 24- and 30-pixel-wide pictures, and getPng=0 drops both PNGs. The
    // size case keeps whatever AtLeast reports.
    const Case cases[] = {
        {{"minWidth=100"}, {"large.png", "large.jpg", "wide.gif"}},
        {{"getPng=0"}, {"small.jpg", "large.jpg", "wide.gif"}},
        {{"minSize=" + std::to_string(middleSize)}, site.AtLeast(middleSize)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields.front());
        // Removing the folder and project makes each case a fresh project, so counters and
        // listings do not carry over between cases.
        std::filesystem::remove_all(folder);
        std::filesystem::remove(project);
        const CliResult run = RunWithProfile(site.server.Url("/index.html"), c.fields);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(JsonNumber(run.out, "picturesDownloaded"), static_cast<long long>(c.stored.size()));
        // Each of the five pictures is either downloaded or filtered, so the filtered count is the
        // remainder.
        EXPECT_EQ(JsonNumber(run.out, "picturesFiltered"), static_cast<long long>(5 - c.stored.size()));
        const CliResult listed = Cli({"pictures", project, "--format", "json"});
        EXPECT_EQ(ListedFileNames(listed.out), c.stored);
        // The listing's names must also equal what StoredFiles reports, so no refused picture
        // leaves a file behind.
        EXPECT_EQ(ListedNames(listed.out), StoredFiles());
    }
}

TEST_F(CliProfile, APictureSizedOnlyBeyondItsFirst8KbIsRecordedWithItsSizeAndFilteredByIt)
{
    HttpTestServer server;
    server.Route("/late.jpg", TextReply(JpegWithLateFrameHeader(200, 150), "image/jpeg"));
    server.Route("/index.html", TextReply("<img src=\"/late.jpg\">"));

    // An empty field list gives a profile without limits. The picture is stored, and its size, 200
    // by 150, must be read from the header that lies past the inserted block.
    const CliResult stored = RunWithProfile(server.Url("/index.html"), {});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(JsonNumber(stored.out, "picturesDownloaded"), 1);
    const CliResult listed = Cli({"pictures", project, "--format", "json"});
    EXPECT_EQ(JsonNumber(listed.out, "width"), 200);
    EXPECT_EQ(JsonNumber(listed.out, "height"), 150);

    // The first 8 KB passed a maximum width; the whole picture does not.
    std::filesystem::remove_all(folder);
    std::filesystem::remove(project);
    // To refuse the picture, the run must find its 200-pixel width, which lies beyond the first
    // bytes it reads.
    const CliResult filtered = RunWithProfile(server.Url("/index.html"), {"maxWidth=100"});
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_EQ(JsonNumber(filtered.out, "picturesDownloaded"), 0);
    EXPECT_EQ(JsonNumber(filtered.out, "picturesFiltered"), 1);
    EXPECT_TRUE(ListedNames(Cli({"pictures", project, "--format", "json"}).out).empty());
    EXPECT_TRUE(StoredFiles().empty());
}
} // namespace
