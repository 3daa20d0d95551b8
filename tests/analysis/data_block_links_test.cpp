#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/page_analysis.h"

using namespace fotorake;

namespace
{
const std::string kPage = "http://h/d/p.html";

std::vector<std::string> Urls(const std::vector<LinkRecord>& links)
{
    std::vector<std::string> urls;
    for (const LinkRecord& link : links)
        urls.push_back(link.url);
    return urls;
}

// The page analysis with the extended pass on and scripts off; the data blocks' links apart.
struct Analysed
{
    LinkList markup;
    LinkList extended;
    LinkList data;
    PageAnalysis analyst;

    explicit Analysed(bool extendedLinks = true)
    {
        analyst.SetLinkSinks(&markup, &extended, nullptr);
        analyst.SetDataLinkSink(&data);
        analyst.SetExtendedLinks(extendedLinks);
    }

    std::vector<std::string> Run(std::string page)
    {
        EXPECT_EQ(analyst.Analyse(page, kPage, {}, 3, 2, 0), 1);
        return Urls(data.links);
    }
};

struct BlockCase
{
    std::string page;
    std::vector<std::string> urls;
};

TEST(DataBlockLinks, OffersThePictureAddressesOfJsonBlocks)
{
    const std::vector<BlockCase> cases = {
        // Picture extensions anywhere, relative ones resolved against the page.
        {R"(<script type="application/json">{"a": ["x/1.jpg", "2.webp?w=5"], "b": "note.txt"}</script>)",
         {"http://h/d/x/1.jpg", "http://h/d/2.webp?w=5"}},
        // Picture members without an extension: only addresses, not names.
        {R"(<script type="application/ld+json">{"@type": "ImageObject", "contentUrl": "https://c/i/77",
           "thumbnail": "/t/77", "image": "hero", "url": "https://h/article"}</script>)",
         {"https://c/i/77", "http://h/t/77"}},
        // "url" counts inside a picture member, not on its own.
        {R"(<script id="__NEXT_DATA__" type="application/json">{"props": {"photos": [{"url": "//c/p/1"},
           {"url": "//c/p/2"}], "url": "/next-page"}}</script>)",
         {"http://c/p/1", "http://c/p/2"}},
        {R"(<script id="__NUXT_DATA__">[{"state": 1}, "/media/a.png"]</script>)", {"http://h/media/a.png"}},
        {R"(<SCRIPT TYPE=" Application/JSON; charset=utf-8 ">["b.gif"]</SCRIPT>)", {"http://h/d/b.gif"}},
        {R"(<script type="application/vnd.gallery+json">["c.png"]</script>)", {"http://h/d/c.png"}},
        // Programs and other types are never read, whatever they hold.
        {R"(<script>var a = ["p.jpg"];</script><script type="module">["q.jpg"]</script>)", {}},
        {R"(<script type="text/template">["r.jpg"]</script>)", {}},
        // Not addresses: fragments, spaces, other schemes.
        {R"(<script type="application/json">["#x.jpg", "a b.jpg", "mailto:m@h.jpg", "data:image/png,x.png"]</script>)",
         {}},
        // A cut block gives what it held before the cut; each address once.
        {R"(<script type="application/json">["s.png", "s.png", {"image": "/u.png", </script>)",
         {"http://h/d/s.png", "http://h/u.png"}},
    };
    for (const BlockCase& test : cases)
    {
        SCOPED_TRACE(test.page);
        Analysed page;
        EXPECT_EQ(page.Run(test.page), test.urls);
    }
}

TEST(DataBlockLinks, LinksGoToTheNextLevelAndLeaveOutWhatThePageOffered)
{
    Analysed page;
    const auto urls = page.Run(R"(<title>Gallery of the week</title><img src="m.jpg"><img srcset="e.jpg 2x">
        <script type="application/json">["m.jpg", "e.jpg", "n.jpg"]</script>)");
    EXPECT_EQ(urls, std::vector<std::string>{"http://h/d/n.jpg"});
    ASSERT_EQ(page.data.links.size(), 1u);
    EXPECT_EQ(page.data.links[0].level, 3);
    EXPECT_EQ(page.data.links[0].referrer, kPage);
    EXPECT_EQ(page.data.links[0].text, "Gallery of the week");
    EXPECT_EQ(page.data.links[0].taskId, 3);
}

TEST(DataBlockLinks, NoneWhenTheExtendedLinksAreOff)
{
    Analysed page(false);
    EXPECT_TRUE(page.Run(R"(<script type="application/json">["n.jpg"]</script>)").empty());
}

// A page's blocks are forgotten when the next page is read.
TEST(DataBlockLinks, EachPageOffersOnlyItsOwnBlocks)
{
    Analysed page;
    EXPECT_EQ(page.Run(R"(<script type="application/json">["1.jpg"]</script>)").size(), 1u);
    page.data.links.clear();
    EXPECT_EQ(page.Run(R"(<script type="application/json">["2.jpg"]</script>)"),
              std::vector<std::string>{"http://h/d/2.jpg"});
}
} // namespace
