#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/analysis/fake_script_fetcher.h"
#include "tests/analysis/parse_page.h"

using namespace fotorake;

namespace
{
const std::string kPage = "http://h/d/p.html";
constexpr std::size_t kFullPage = MarkupParser::kMaxPageBytes;

std::string Repeat(const std::string& piece, std::size_t size)
{
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    text.resize(size);
    return text;
}
} // namespace

// Hostile pages must be scanned to their end without reading or writing outside the page; the
// sanitizer build runs these.
TEST(MarkupParserRobustness, HostilePagesEndCleanly)
{
    struct Case
    {
        const char* name;
        std::string page;
    };
    const Case cases[] = {
        {"empty", ""},
        {"all '<'", std::string(kFullPage, '<')},
        {"all '\"'", std::string(kFullPage, '"')},
        {"all \"/*\"", Repeat("/*", kFullPage)},
        {"all \"<!-\"", Repeat("<!-", kFullPage)},
        {"NUL bytes", Repeat(std::string("<a href=x.html>\0<img src=\0>", 27), kFullPage)},
        {"unclosed scripts", Repeat("<script>", kFullPage)},
        {"unclosed forms", Repeat("<form>", kFullPage)},
        {"unclosed selects", Repeat("<select>", kFullPage)},
        {"stray closing tags", Repeat("</script></form></select>", kFullPage)},
        {"many scripts", Repeat("<script>a</script>", kFullPage)},
        {"many forms", Repeat("<form>a</form>", kFullPage)},
        {"many anchors", Repeat("<a href=x.html>", kFullPage)},
        {"scripts in scripts", Repeat("<script><script src=x.js></script>", kFullPage)},
        {"tags ending at the last byte", "<a href=x.html title=\"" + std::string(100, '/') + "*"},
        {"title at the end", "<title>"},
        {"quote at the end", "<img src='"},
    };
    FakeScriptFetcher fetcher;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MarkupParser parser;
        parser.SetScriptFetcher(&fetcher);
        (void)ParseLinks(parser, c.page, kPage);
    }
}

TEST(MarkupParserRobustness, NulEndsCopiedTexts)
{
    MarkupParser parser;
    const std::string page("<a href=\"x.html\">te\0xt</a><img src=\"y\0.jpg\"><a href=z.html>z</a>", 64);
    EXPECT_EQ(UrlsAndTexts(ParseLinks(parser, page, kPage)),
              (std::vector<FoundLink>{{"http://h/d/x.html", "te"}, {"http://h/d/y", ""}, {"http://h/d/z.html", "z"}}));
}

TEST(MarkupParserRobustness, ManyAttributesInOneTag)
{
    // As many attributes as a page can hold, then a link. After a double-quoted value the next name
    // begins on the closing quote, so no space is needed.
    std::string page = "<a ";
    for (int i = 0; i < 60000; ++i)
        page += "x=\"\"";
    page += " href=\"last.html\">Last</a>";
    MarkupParser parser;
    EXPECT_EQ(UrlsAndTexts(ParseLinks(parser, page, kPage)),
              (std::vector<FoundLink>{{"http://h/d/last.html", "Last"}}));

    // 100,000 of them run past 256 KiB, which no longer cuts the page: the tag ends and its link counts.
    page = "<a ";
    for (int i = 0; i < 100000; ++i)
        page += "x=\"\"";
    page += " href=\"last.html\">Last</a>";
    EXPECT_EQ(UrlsAndTexts(ParseLinks(parser, page, kPage)),
              (std::vector<FoundLink>{{"http://h/d/last.html", "Last"}}));
}

// The crawl bounds a page; the scanner reads all it is given, past the classic 256 KiB too.
TEST(MarkupParserRobustness, ReadsThePageToItsEnd)
{
    std::string page = std::string(kFullPage - 20, ' ') + "<a href=in.html>in</a><a href=out.html>out</a>";
    MarkupParser parser;
    EXPECT_EQ(UrlsAndTexts(ParseLinks(parser, page, kPage)),
              (std::vector<FoundLink>{{"http://h/d/in.html", "in"}, {"http://h/d/out.html", "out"}}));
}

TEST(MarkupParserRobustness, ManyExternalScriptsStopAtTheTextLimit)
{
    FakeScriptFetcher fetcher;
    std::string page;
    for (int i = 0; i < 40; ++i)
    {
        const std::string name = "s" + std::to_string(i) + ".js";
        fetcher.bodies["http://h/d/" + name] = std::string(MarkupParser::kWorkBufferBytes - 1, 'x');
        page += "<script src=" + name + "></script>";
    }
    MarkupParser parser;
    parser.SetScriptFetcher(&fetcher);
    parser.SetScriptSupport(0);
    (void)ParseLinks(parser, page, kPage);
    EXPECT_LT(fetcher.requests.size(), 40u);
    EXPECT_LT(parser.Scripts().size(), MarkupParser::kMaxScriptText + MarkupParser::kWorkBufferBytes + 100);
}
