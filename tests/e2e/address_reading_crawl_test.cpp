/*
 * Runs one crawl against a local gallery whose links are spelled in ways only a browser's reading
 * of addresses resolves. It counts the server's requests to show that each address is fetched
 * once, at the place the site means. AddressSite serves four gallery pages below /sub, paginated
 * by their query, with their pictures, a root page, and a picture behind an empty path segment.
 * The test crawls with site scopes and compares request counts with the JSON figures.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

// Links read as browsers read them, through a whole crawl of fotorake-cli against a server of ours.
namespace
{
constexpr int kGalleryPages = 4;

CannedReply Png(int width)
{
    return TextReply(MakePng(width, 20, 2, 8).bytes, "image/png");
}

std::string ImageTags(const std::vector<std::string>& sources)
{
    std::string tags;
    for (const std::string& source : sources)
        tags += "<img src=\"" + source + "\">\n";
    return tags;
}

// A gallery paginated by its query ("gallery.php?page=N" links "?page=N+1") below the site's root, with
// links that only a browser's reading of addresses takes where the site means them.
class AddressSite
{
public:
    AddressSite()
    {
        const std::string origin = server.Url("");
        // The port is whatever follows the last colon of the server's origin. The absolute
        // spellings on page 1 need it to name this same server.
        const std::string port = origin.substr(origin.rfind(':') + 1);
        server.Route("/sub/gallery.php",
                     [this, port](const RecordedRequest& request)
                     {
                         const std::size_t at = request.target.find("page=");
                         // A target without page= counts as page 0. It, and any page outside 1 to
                         // 4, gets a reply with no pictures or links.
                         const int page = at == std::string::npos ? 0 : std::stoi(request.target.substr(at + 5));
                         if (page < 1 || page > kGalleryPages)
                             return TextReply("no such page");
                         // The source is relative to /sub/gallery.php, so pics/p2.png is fetched
                         // as /sub/pics/p2.png.
                         std::string body = "<html><body>" + ImageTags({"pics/p" + std::to_string(page) + ".png"});
                         if (page < kGalleryPages)
                             body += "<a href=\"?page=" + std::to_string(page + 1) + "\">next</a>\n";
                         if (page == 1)
                         {
                             body += "<a href=\"/\">home</a>\n";
                             // Each same.png spelling below must resolve to /sub/pics/same.png:
                             // relative, upper-case scheme, hex host 0x7f.0.0.1 with ./, a ..
                             // segment with a fragment, a scheme-relative address, and a
                             // percent-encoded dot segment. pics\big.png must become
                             // /sub/pics/big.png.
                             body += ImageTags({
                                 "pics\\big.png",
                                 // One picture in six spellings.
                                 "pics/same.png",
                                 "HTTP://127.0.0.1:" + port + "/sub/pics/same.png",
                                 "http://0x7f.0.0.1:" + port + "/sub/pics/./same.png",
                                 "/sub/x/../pics/same.png#top",
                                 "//127.0.0.1:" + port + "/sub/pics/same.png",
                                 "pics/%2e/same.png",
                                 // An empty path segment belongs to the address.
                                 "http://127.0.0.1:" + port + "//folder/deep.png",
                             });
                         }
                         return TextReply(body + "</body></html>");
                     });
        for (int page = 1; page <= kGalleryPages; ++page)
            server.Route("/sub/pics/p" + std::to_string(page) + ".png", Png(30 + page));
        server.Route("/sub/pics/big.png", Png(40));
        server.Route("/sub/pics/same.png", Png(41));
        // The route keeps the double slash, so a crawler that collapsed it would be counted under
        // /folder/deep.png instead.
        server.Route("//folder/deep.png", Png(42));
        server.Route("/", TextReply("<html><body>" + ImageTags({"root.png"}) + "</body></html>"));
        server.Route("/root.png", Png(43));
    }

    // Counts recorded requests by path. The test's count of four for gallery.php relies on its
    // four different queries falling under one path.
    [[nodiscard]] std::size_t Requests(const std::string& path) const
    {
        const std::vector<RecordedRequest> requests = server.Requests();
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(),
                                                      [&](const RecordedRequest& r) { return r.Path() == path; }));
    }

    HttpTestServer server;
};

class AddressReadingCrawl : public CliFixture
{
};
} // namespace

TEST_F(AddressReadingCrawl, FollowsQueryPagesBackslashesAndTheRootAndFetchesEachSpellingOnce)
{
    const AddressSite site;
    const CliResult crawl = Cli({"crawl", site.server.Url("/sub/gallery.php?page=1"), "--out", project, "--page-scope",
                                 "site", "--picture-scope", "site", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;

    for (int page = 1; page <= kGalleryPages; ++page)
    {
        EXPECT_EQ(site.Requests("/sub/pics/p" + std::to_string(page) + ".png"), 1u) << "page " << page;
    }
    // Pages 1 to 4 are requested, and no fifth page, since page 4 links nowhere further.
    EXPECT_EQ(site.Requests("/sub/gallery.php"), static_cast<std::size_t>(kGalleryPages));
    EXPECT_EQ(site.Requests("/sub/pics/big.png"), 1u) << "a backslash is a slash";
    EXPECT_EQ(site.Requests("/sub/pics/same.png"), 1u) << "the spellings of one address are one link";
    EXPECT_EQ(site.Requests("//folder/deep.png"), 1u);
    EXPECT_EQ(site.Requests("/folder/deep.png"), 0u);
    // The root page lies outside /sub but is followed, because the page scope given is the whole
    // site.
    EXPECT_EQ(site.Requests("/"), 1u) << "href=\"/\" is a link";
    EXPECT_EQ(site.Requests("/root.png"), 1u);

    // Four gallery pictures, big, same, deep and root: each stored once.
    EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), kGalleryPages + 4) << crawl.out;
    EXPECT_EQ(JsonNumber(crawl.out, "duplicatePictures"), 0);
    EXPECT_EQ(Listed().size(), static_cast<std::size_t>(kGalleryPages + 4));
}
