/*
 * Tests ScriptParser and the PageAnalysis worker that uses it. RunEntries feeds lines in the fake
 * helper's "tag|url|text|post" form through ScriptParser::Run and collects the LinkRecords sent to
 * linkSink. The ScriptParser tests check how each entry's URL resolves against kPage, which fields
 * the records carry, and how a missing text is filled. The PageAnalysis tests use the real helper
 * to show that markup links arrive before script links, and that no helper starts when script
 * support is off or the page has no script.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/page_analysis.h"
#include "analysis/script_parser.h"
#include "tests/analysis/child_processes.h"
#include "tests/analysis/scriptbox_helpers.h"

using namespace fotorake;

namespace
{
const std::string kPage = "http://h/d/p.html";

// Runs entries (in the fake helper's "tag|url|text|post" lines) through ScriptParser::Run.
std::vector<LinkRecord> RunEntries(const std::string& entries, const std::string& inherited = {},
                                   const std::string& title = {})
{
    ScriptboxPool pool(FakeScriptbox());
    ScriptParser parser(&pool);
    LinkList links;
    parser.linkSink = &links;
    parser.pageTitle = title;
    // Task 7 and level 2 are passed so the records can be checked for taskId 7 and a level one
    // deeper.
    EXPECT_EQ(parser.Run(entries, kPage, inherited, 7, 2), 1);
    return links.links;
}

struct UrlCase
{
    const char* name;
    const char* entryUrl;
    const char* linkUrl;
};

// Lets gtest name each parameter by its case name in its output.
void PrintTo(const UrlCase& value, std::ostream* out)
{
    *out << value.name;
}

class ScriptParserUrl : public testing::TestWithParam<UrlCase>
{
};

TEST_P(ScriptParserUrl, IsResolvedAgainstThePage)
{
    // The single entry has tag A, the case's URL, and empty text and post data.
    const auto links = RunEntries(std::string("A|") + GetParam().entryUrl + "||");
    ASSERT_EQ(links.size(), 1u);
    // Quotes are stripped only when they pair up: in MismatchedQuotes the single quote stays and
    // the double quote becomes %22. A javascript: URL still yields one record, with an empty url.
    EXPECT_EQ(links[0].url, GetParam().linkUrl);
}

// Relative links resolve against the page's directory, as markup links do.
INSTANTIATE_TEST_SUITE_P(Table, ScriptParserUrl,
                         testing::Values(UrlCase{"Relative", "next.html", "http://h/d/next.html"},
                                         UrlCase{"SingleQuoted", "'quoted.html'", "http://h/d/quoted.html"},
                                         UrlCase{"DoubleQuoted", "\"dq.html\"", "http://h/d/dq.html"},
                                         UrlCase{"MismatchedQuotes", "'odd.html\"", "http://h/d/'odd.html%22"},
                                         UrlCase{"Query", "?page=2", "http://h/d/p.html?page=2"},
                                         UrlCase{"Absolute", "http://other/abs.html", "http://other/abs.html"},
                                         UrlCase{"ScriptUrl", "javascript:go(1)", ""}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ScriptParser, BuildsRecordsInArrivalOrder)
{
    // In the first entry, the post data follows the last '|'; the second entry's text is padded
    // with spaces.
    const auto links = RunEntries("A|a.html||x=1&y=2\nIMG|b.jpg|  Photo  |\nA|c.html||");
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].url, "http://h/d/a.html");
    EXPECT_EQ(links[0].postData, "x=1&y=2");
    // Spaces around the entry's text are trimmed.
    EXPECT_EQ(links[1].text, "Photo");
    EXPECT_EQ(links[2].url, "http://h/d/c.html");
    for (const auto& link : links)
    {
        EXPECT_EQ(link.referrer, kPage);
        EXPECT_EQ(link.taskId, 7);
        // classHint is 0 for every record built from these entries.
        EXPECT_EQ(link.classHint, 0);
        // One more than the level of 2 passed to Run.
        EXPECT_EQ(link.level, 3);
    }
}

TEST(ScriptParser, TextFallsBackToInheritedTextThenTitle)
{
    // The fallback order is the entry's own text, then inherited text of at least 8 bytes, then
    // the page title. In the next case, text of only spaces counts as empty once trimmed, and the
    // inherited text is too short, so the title is used.
    EXPECT_EQ(RunEntries("A|a.html||", "Holiday pictures", "Title")[0].text, "Holiday pictures");
    // Inherited text under 8 bytes is not kept.
    EXPECT_EQ(RunEntries("A|a.html|  |", "short", "Title")[0].text, "Title");
    // An entry's own text wins over both fallbacks.
    EXPECT_EQ(RunEntries("A|a.html|Own|", "Holiday pictures", "Title")[0].text, "Own");
}

TEST(ScriptParser, AnswersZeroWithoutASandbox)
{
    // A default-constructed parser has no pool, and Run answers 0.
    ScriptParser parser;
    LinkList links;
    parser.linkSink = &links;
    EXPECT_EQ(parser.Run("<script>location='x'</script>", kPage, {}, 1, 0), 0);

    auto options = FakeScriptbox();
    // The helper program cannot be started: Run still answers 0, and no link reaches the sink.
    options.program = "/nonexistent/helper";
    ScriptboxPool unavailable(options);
    parser.scriptbox = &unavailable;
    EXPECT_EQ(parser.Run("<script>location='x'</script>", kPage, {}, 1, 0), 0);
    EXPECT_TRUE(links.links.empty());
}

// The markup's links come first, then those the scripts built, as the worker offers them.
TEST(PageAnalysis, OffersMarkupLinksThenScriptLinks)
{
    // The real helper runs the script, so its document.write output and its navigation become
    // links.
    ScriptboxPool pool(RealScriptbox());
    PageAnalysis analyst(&pool);
    LinkList links;
    analyst.SetLinkSink(&links);
    std::string page = "<html><head><title>My pictures</title></head><body><a href=\"m.html\">Markup</a>"
                       "<script>var n = 'scripted';\ndocument.write('<a href=\"' + n + '.html\">Scripted</a>');\n"
                       "location.href = \"moved.html\";</script></body></html>";
    // The final 1 asks for script analysis; the next test passes 0 for a page of the same shape.
    EXPECT_EQ(analyst.Analyse(page, kPage, {}, 1, 0, 1), 1);
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& link : links.links)
        found.emplace_back(link.url, link.text);
    // The rewritten navigation arrives as a written anchor without text: it gets the page's title.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"http://h/d/m.html", "Markup"},          {"http://h/d/scripted.html", "Scripted"},
        {"http://h/d/moved.html", "My pictures"}, {"http://h/d/scripted.html", "Scripted"},
        {"http://h/d/moved.html", "My pictures"},
    };
    // After the one markup link, the script's links come twice, once for each walk of the
    // document. Each time, the moved.html navigation comes as a written anchor that takes the
    // title.
    EXPECT_EQ(found, expected);
}

TEST(PageAnalysis, StartsNoHelperWithoutScriptSupportOrScript)
{
    ScriptboxPool pool(RealScriptbox());
    PageAnalysis analyst(&pool);
    LinkList links;
    analyst.SetLinkSink(&links);
    std::string scripted = "<a href=\"m.html\">M</a><script>location='x.html'</script>";
    // With script support off (last argument 0), the script is not run and only the markup link is
    // found.
    EXPECT_EQ(analyst.Analyse(scripted, kPage, {}, 1, 0, 0), 1);
    std::string plain = "<a href=\"m.html\">M</a><b>no script</b>";
    // Script support is on, but the page has no script element.
    EXPECT_EQ(analyst.Analyse(plain, kPage, {}, 1, 0, 1), 1);
    // No helper ever started, and each page gave just its one markup link, two in all.
    EXPECT_EQ(pool.HelperCount(), 0u);
    EXPECT_EQ(links.links.size(), 2u);
}
} // namespace
