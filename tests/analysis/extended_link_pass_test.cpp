/*
 * Tests the srcset parser, the CSS reference finder and the page analysis's extended link pass.
 * The Analysed helper gives the markup links and the pass's links separate sinks, so each test can
 * check what the pass adds without it altering the markup's results. Style sheets come from a fake
 * fetcher whose request log shows which sheets were fetched, in what order, and which were served
 * from the cache.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/css_references.h"
#include "analysis/page_analysis.h"
#include "analysis/srcset.h"
#include "tests/analysis/fake_script_fetcher.h"

using namespace fotorake;

namespace
{
const std::string kPage = "http://h/d/p.html";

// urls lists every candidate in written order; largest is the one LargestSrcsetCandidate picks.
struct SrcsetCase
{
    std::string text;
    std::vector<std::string> urls;
    std::string largest;
};

std::vector<std::string> Urls(const std::vector<LinkRecord>& links)
{
    std::vector<std::string> urls;
    for (const LinkRecord& link : links)
        urls.push_back(link.url);
    return urls;
}

// Runs the page analysis with the extended pass on, scripts off; the markup's and the pass's links apart.
struct Analysed
{
    LinkList markup;
    LinkList extended;
    PageAnalysis analyst;

    Analysed()
    {
        analyst.SetLinkSinks(&markup, &extended, nullptr);
        analyst.SetExtendedLinks(true);
    }

    // ASSERT_EQ inside a helper returns only from the helper, so the calling test goes on after a
    // failed analysis and reports its later checks as well.
    void Run(std::string page, const std::string& url = kPage)
    {
        ASSERT_EQ(analyst.Analyse(page, url, {}, 3, 2, 0), 1);
    }
};
} // namespace

TEST(Srcset, CandidatesAndTheLargest)
{
    const std::vector<SrcsetCase> cases = {
        {"a.jpg", {"a.jpg"}, "a.jpg"},
        {"a.jpg 1x, b.jpg 2x,c.jpg 1.5x", {"a.jpg", "b.jpg", "c.jpg"}, "b.jpg"},
        {" s.jpg 480w,\n l.jpg 1080w , m.jpg 800w", {"s.jpg", "l.jpg", "m.jpg"}, "l.jpg"},
        // Widths win over densities; a candidate without a descriptor counts as 1x.
        {"x.jpg 3x, w.jpg 100w", {"x.jpg", "w.jpg"}, "w.jpg"},
        {"one.jpg, two.jpg 0.5x", {"one.jpg", "two.jpg"}, "one.jpg"},
        // A comma inside an address stays; one right after it ends the candidate.
        {"img,1.jpg 2x, img2.jpg,, img3.jpg", {"img,1.jpg", "img2.jpg", "img3.jpg"}, "img,1.jpg"},
        {"a.jpg 2x (junk, more) , b.jpg bogus", {"a.jpg", "b.jpg"}, "a.jpg"},
        {" , ,, ", {}, ""},
    };
    // Reused across cases, so each case also checks that ParseSrcset replaces the earlier
    // candidates rather than appending to them.
    std::vector<SrcsetCandidate> candidates;
    for (const SrcsetCase& test : cases)
    {
        SCOPED_TRACE(test.text);
        ParseSrcset(test.text, candidates);
        std::vector<std::string> urls;
        for (const SrcsetCandidate& candidate : candidates)
            urls.emplace_back(candidate.url);
        EXPECT_EQ(urls, test.urls);
        // The " , ,, " case has no candidates, so the largest is asked for only when there are
        // some. In "x.jpg 3x, w.jpg 100w" the width candidate wins despite the higher density.
        if (!candidates.empty())
        {
            EXPECT_EQ(candidates[LargestSrcsetCandidate(candidates)].url, test.largest);
        }
    }
}

TEST(CssReferences, UrlValuesAndImportsInOrder)
{
    std::vector<CssReference> found;
    // The expected list shows that comments and quoted text yield nothing, that "myurl(" is not
    // "url(", that the escapes \28 and \29 become parentheses, that quotes inside url() are
    // dropped, and that an unclosed url() at the end is still reported.
    FindCssReferences("@import \"a.css\" screen; @IMPORT url( 'b.css' );\n"
                      ".x { background: url(\"a b.png\") no-repeat, URL(x.png); }\n"
                      "/* url(hidden.png) */ .y::after { content: \"url(text.png)\" }\n"
                      ".z { background: myurl(no.png); cursor: url(  c\\28 1\\29.png  ) }\n"
                      ".e { background: url('esc\\'aped.jpg') } .u { background: url(unclosed.png",
                      found);
    std::vector<std::pair<bool, std::string>> pairs;
    for (const CssReference& reference : found)
        pairs.emplace_back(reference.import, reference.url);
    EXPECT_EQ(pairs, (std::vector<std::pair<bool, std::string>>{{true, "a.css"},
                                                                {true, "b.css"},
                                                                {false, "a b.png"},
                                                                {false, "x.png"},
                                                                {false, "c(1).png"},
                                                                {false, "esc'aped.jpg"},
                                                                {false, "unclosed.png"}}));
}

TEST(ExtendedLinkPass, LinksCarryLevelTaskReferrerAndTheMarkupIsUntouched)
{
    const std::string page = "<a href=\"n.html\">Next</a><img src=\"t.jpg\" data-src=\"big.jpg\" alt=\"Bird\">"
                             "<script>var s = '<img data-src=\"in-script.jpg\">';</script>"
                             "<!-- <img data-src=\"commented.jpg\"> --><iframe src=\"n.html\"></iframe>";
    Analysed on;
    on.Run(page);
    // A parser run alone on a copy of the same page gives the reference list: the markup links
    // must match it exactly.
    MarkupParser alone;
    LinkList markupAlone;
    alone.linkSink = &markupAlone;
    std::string copy = page;
    ASSERT_EQ(alone.ParsePage(copy, kPage, {}, 3, 2), 1);
    EXPECT_EQ(Urls(on.markup.links), Urls(markupAlone.links));

    // Only data-src outside scripts and comments counts: the one inside the script's string and
    // the one inside the comment add nothing, and the src and href links stay out of this sink.
    ASSERT_EQ(on.extended.links.size(), 1u);
    const LinkRecord& link = on.extended.links[0];
    EXPECT_EQ(link.url, "http://h/d/big.jpg");
    EXPECT_EQ(link.text, "Bird");
    EXPECT_EQ(link.level, 3);
    EXPECT_EQ(link.taskId, 3);
    EXPECT_EQ(link.referrer, kPage);
    EXPECT_TRUE(link.postData.empty());
}

TEST(ExtendedLinkPass, StyleSheetsAreCachedFromPageToPageAndCappedAtOneMebibyte)
{
    FakeScriptFetcher fetcher;
    // s.css and loop.css import each other; the request log below shows each fetched once, so the
    // cycle ends.
    fetcher.bodies["http://h/d/s.css"] = "@import 'loop.css'; .a { background: url(/i/a.png) }";
    fetcher.bodies["http://h/d/loop.css"] = "@import url(s.css); .b { background: url(b.gif) }";
    // A sheet past the cap: what lies beyond 1 MiB is not read.
    fetcher.bodies["http://h/d/big.css"] = ".c { background: url(c.png) }" +
                                           std::string(ExtendedLinkPass::kMaxStylesheetBytes, ' ') +
                                           ".d { background: url(d.png) }";
    // Connect answers 12029 for this address, so the sheet is never read.
    fetcher.refused.insert("http://h/d/refused.css");
    Analysed on;
    on.analyst.extendedPass.SetStylesheetFetcher(&fetcher);
    const std::string page = "<link rel=\"alternate stylesheet\" href=\"s.css\"><link rel=stylesheet href=big.css>"
                             "<link rel=stylesheet href=refused.css>";
    on.Run(page);
    on.Run(page, "http://h/d/other.html");

    // Each page gives the sheets linked in its markup first, in page order, and the imported
    // loop.css after them. The second page repeats the same three links.
    EXPECT_EQ(Urls(on.extended.links),
              (std::vector<std::string>{"http://h/i/a.png", "http://h/d/c.png", "http://h/d/b.gif", "http://h/i/a.png",
                                        "http://h/d/c.png", "http://h/d/b.gif"}));
    // The second page took every sheet from the cache; the refused one is asked for again.
    EXPECT_EQ(fetcher.requests,
              (std::vector<std::string>{"http://h/d/s.css", "http://h/d/big.css", "http://h/d/refused.css",
                                        "http://h/d/loop.css", "http://h/d/refused.css"}));
    EXPECT_EQ(fetcher.referrers.front(), kPage);
}

TEST(ExtendedLinkPass, HostilePagesEndAndOfferNothingBroken)
{
    // Each page floods one construct with 100000 or 200000 repeats and is cut off mid-construct;
    // the analysis must still return 1 and add no extended link.
    const std::vector<std::string> pages = {
        std::string(200000, '<'),
        "<img srcset=\"" + std::string(200000, ','),
        "<div style=\"" + std::string(100000, 'u') + "url(",
        "<style>" + std::string(100000, '@') + "@import",
        "<!--" + std::string(200000, '-'),
        "<a " + std::string(200000, '='),
        "<meta http-equiv=refresh content=\"" + std::string(100000, '9'),
    };
    for (const std::string& page : pages)
    {
        Analysed on;
        on.Run(page);
        EXPECT_TRUE(on.extended.links.empty());
    }
}

TEST(ExtendedLinkPass, PreviewsInsideLinksToPicturesArePaired)
{
    struct PairCase
    {
        std::string page;
        std::vector<std::string> pairs; // "preview > original"
    };
    // The expected pairs follow the written order of the previews inside the link, with a srcset's
    // candidates in their own order.
    const std::vector<PairCase> cases = {
        {"<a href=\"big.jpg\"><img src=\"small.jpg\"></a>", {"http://h/d/small.jpg > http://h/d/big.jpg"}},
        {"<A HREF='/o/Big.PNG?x=1&amp;y=2'>\n<IMG alt=x SRC=t.png></A>",
         {"http://h/d/t.png > http://h/o/Big.PNG?x=1&y=2"}},
        {"<a href=big.webp><picture><source srcset=\"s1.avif 1x, s2.avif 2x\" type=image/avif>"
         "<img src=s.jpg srcset=\"big.webp 2x\"></picture></a>",
         {"http://h/d/s1.avif > http://h/d/big.webp", "http://h/d/s2.avif > http://h/d/big.webp",
          "http://h/d/s.jpg > http://h/d/big.webp"}},
        {"<a href=big.jpg><img data-src=lazy.jpg src=placeholder.gif></a>",
         {"http://h/d/lazy.jpg > http://h/d/big.jpg", "http://h/d/placeholder.gif > http://h/d/big.jpg"}},
        // The same preview twice in one link is one pair.
        {"<a href=big.jpg><img src=s.jpg srcset=\"s.jpg 1x\"></a>", {"http://h/d/s.jpg > http://h/d/big.jpg"}},
        // Not pairs: a link to a page, a picture after the link's end, a link ended by the next link, text.
        {"<a href=page.html><img src=s.jpg></a>", {}},
        {"<a href=big.jpg>Full size</a><img src=other.jpg>", {}},
        {"<a href=big.jpg>Full <a href=next.html><img src=s.jpg></a>", {}},
        {"<a href=big.jpg></abbr><img src=s.jpg></a>", {"http://h/d/s.jpg > http://h/d/big.jpg"}},
        {"<a href=\"#top\"><img src=s.jpg></a><a href=\"javascript:go()\"><img src=t.jpg></a>", {}},
    };
    for (const PairCase& c : cases)
    {
        Analysed on;
        on.Run(c.page);
        std::vector<std::string> pairs;
        for (const PreviewPair& pair : on.analyst.extendedPass.PreviewPairs())
            pairs.push_back(pair.preview + " > " + pair.original);
        EXPECT_EQ(pairs, c.pairs) << c.page;
    }
    // Each page has its own pairs.
    Analysed on;
    on.Run("<a href=big.jpg><img src=s.jpg></a>");
    on.Run("<p>nothing here</p>");
    EXPECT_TRUE(on.analyst.extendedPass.PreviewPairs().empty());
}
