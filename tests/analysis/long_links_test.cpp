// Links of every length the crawl carries are found whole, wherever the page writes them; a longer one is
// never offered cut short.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/page_analysis.h"
#include "platform/web_url.h"
#include "tests/analysis/fake_script_fetcher.h"
#include "tests/analysis/scriptbox_helpers.h"

using namespace fotorake;

namespace
{
const std::string kPage = "http://h/d/p.html";
const std::string kDirectory = "http://h/d/";

// An address of exactly `length` bytes in the page's directory, ending in `extension`.
std::string AddressOfLength(std::size_t length, char fill, const std::string& extension)
{
    // Needs `length` of at least the directory plus the extension, or the size_t subtraction
    // wraps. For example, 1024 bytes with ".jpg" gives 1024 - 11 - 4 = 1009 fill bytes.
    return kDirectory + std::string(length - kDirectory.size() - extension.size(), fill) + extension;
}

struct WrittenLink
{
    const char* name;
    // The page that names `address`; `relative` is the same address written relative to the page.
    std::string (*page)(const std::string& address, const std::string& relative);
};

// Six ways of writing one address: anchors, srcset, style sheets and script use the relative form,
// while img src and inline style use the absolute one, so both resolution and verbatim copying are
// covered.
const WrittenLink kWays[] = {
    {"href", [](const std::string&, const std::string& relative) { return "<a href=\"" + relative + "\">x</a>"; }},
    {"img src", [](const std::string& address, const std::string&) { return "<img src=\"" + address + "\">"; }},
    {"srcset", [](const std::string&, const std::string& relative)
     { return "<img srcset=\"" + relative + " 2x, small.png 1x\">"; }},
    {"style url()", [](const std::string& address, const std::string&)
     { return "<div style=\"background: url('" + address + "')\"></div>"; }},
    {"style sheet url()", [](const std::string&, const std::string& relative)
     { return "<style>body { background-image: url(" + relative + "); }</style>"; }},
    {"script", [](const std::string&, const std::string& relative)
     { return "<script>var name = '" + relative + "';\ndocument.write('<a href=\"' + name + '\">x</a>');</script>"; }},
};

// Runs a real scriptbox so the script way is actually executed. Extended links are on, so srcset
// and CSS url() links are found too. Analyse must return 1 for every page here.
std::vector<std::string> OfferedAddresses(std::string page)
{
    ScriptboxPool pool(RealScriptbox());
    PageAnalysis analyst(&pool);
    LinkList links;
    analyst.SetLinkSink(&links);
    analyst.SetExtendedLinks(true);
    EXPECT_EQ(analyst.Analyse(page, kPage, {}, 1, 0, 1), 1);
    std::vector<std::string> urls;
    for (const LinkRecord& link : links.links)
        urls.push_back(link.url);
    return urls;
}
} // namespace

TEST(LongLinks, AreFoundWholeUpToTheLongestAddressAndNeverCut)
{
    // Lengths just below and at 1024, a middling 2000, the longest address accepted and one byte
    // more.
    for (const std::size_t length :
         {std::size_t{1023}, std::size_t{1024}, std::size_t{2000}, kLongestAddress, kLongestAddress + 1})
    {
        const std::string address = AddressOfLength(length, 'a', ".jpg");
        const std::string relative = address.substr(kDirectory.size());
        for (const WrittenLink& way : kWays)
        {
            SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(length) + " bytes");
            const std::vector<std::string> urls = OfferedAddresses(way.page(address, relative));
            const bool found = std::find(urls.begin(), urls.end(), address) != urls.end();
            // The address is offered exactly when it fits within kLongestAddress, however it was
            // written.
            EXPECT_EQ(found, length <= kLongestAddress);
            for (const std::string& url : urls)
            {
                // Nothing cut from the long address is offered.
                EXPECT_TRUE(url == address || url.size() < 64) << url.substr(0, 64);
            }
        }
    }
}

// Same bound for a link found inside a fetched style sheet. The sheet and the picture are both
// long addresses in the page's directory.
TEST(LongLinks, ALinkOfTheSheetOfAPageIsFoundWhole)
{
    for (const std::size_t length : {std::size_t{2000}, kLongestAddress, kLongestAddress + 1})
    {
        SCOPED_TRACE(length);
        const std::string sheet = AddressOfLength(length, 's', ".css");
        const std::string picture = AddressOfLength(length, 'p', ".png");
        FakeScriptFetcher fetcher;
        // The sheet names the picture relative to itself. Because both sit in kDirectory,
        // resolving it must give back `picture` whole.
        fetcher.bodies[sheet] = "div { background: url(" + picture.substr(kDirectory.size()) + ") }";
        PageAnalysis analyst;
        analyst.extendedPass.SetStylesheetFetcher(&fetcher);
        LinkList links;
        analyst.SetLinkSink(&links);
        analyst.SetExtendedLinks(true);
        std::string page = "<link rel=stylesheet href=\"" + sheet.substr(kDirectory.size()) + "\">";
        ASSERT_EQ(analyst.Analyse(page, kPage, {}, 1, 0, 0), 1);
        const bool fits = length <= kLongestAddress;
        // A sheet address longer than kLongestAddress is never requested, so no link can come from
        // it.
        EXPECT_EQ(fetcher.requests, fits ? std::vector<std::string>{sheet} : std::vector<std::string>{});
        ASSERT_EQ(links.links.size(), fits ? 1u : 0u);
        if (fits)
        {
            EXPECT_EQ(links.links[0].url, picture);
        }
    }
}
