/*
 * Tests the side collections MarkupParser builds while finding links: form HTML, handler script
 * blocks, inline and external scripts, the cache of fetched scripts, and the script document that
 * joins them. Collect turns script support off so that Scripts() keeps the gathered text
 * unchanged, while the document tests parse with the parser's default setting. A parser keeps its
 * cache between ParseLinks calls, and the fake fetcher records every request and referrer, so
 * several tests parse more than one page with the same parser.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/analysis/fake_script_fetcher.h"
#include "tests/analysis/parse_page.h"

using namespace fotorake;

namespace
{
// Both the base for relative script addresses and the referrer expected on every fetch.
const std::string kPage = "http://h/d/p.html";

// Parses with script support off, so that `scripts` keeps the collected text as it was gathered.
std::vector<LinkRecord> Collect(MarkupParser& parser, const std::string& page)
{
    parser.SetScriptSupport(0);
    return ParseLinks(parser, page, kPage);
}
} // namespace

// Only the first "get" in the tag is replaced, wherever it is, even inside a value: "target.cgi"
// becomes "tarpost.cgi" while method stays "get". METHOD=GET becomes "post" in lower case. Each
// collected element is framed by "\r\n" and its closing tag, and an unclosed form runs to the end
// of the page.
TEST(MarkupParserCollections, FormTagsTurnTheirFirstGetIntoPost)
{
    struct Case
    {
        const char* page;
        const char* formsHtml;
    };
    const Case cases[] = {
        {"<form action=\"target.cgi\" method=\"get\"></form>",
         "\r\n<form action=\"tarpost.cgi\" method=\"get\">\r\n\r\n</form>\r\n"},
        {"<FORM METHOD=GET action=x.cgi>\r\n</form>", "\r\n<FORM METHOD=post action=x.cgi>\r\n\r\n\r\n</form>\r\n"},
        {"<form action=f.cgi><a href=\"in.html\">in</a><input name=q></FORM >",
         "\r\n<form action=f.cgi>\r\n<a href=\"in.html\">in</a><input name=q>\r\n</form>\r\n"},
        {"<select name=s onchange=\"location=this.value\"><option value=\"a.html\">A</select>x",
         "\r\n<select name=s onchange=\"location=this.value\">\r\n<option value=\"a.html\">A\r\n</select>\r\n"},
        {"<input type=button onclick=\"go('x')\"> text", "\r\n<input type=button onclick=\"go('x')\"> \r\n"},
        // Unbalanced: the body runs to the end of the page.
        {"<form><input name=a><a href=x.html>", "\r\n<form>\r\n<input name=a><a href=x.html>\r\n</form>\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        MarkupParser parser;
        // No case yields a link, because the bodies of forms and selects are not scanned for
        // links.
        EXPECT_TRUE(Collect(parser, c.page).empty());
        EXPECT_EQ(parser.FormsHtml(), c.formsHtml);
    }
}

// The language comes from the scheme, written in its usual spelling whatever the case:
// "javascript:" gives "JavaScript". A leading "return" is dropped but the space after it stays, as
// in " go(1)", and leading spaces of a script URL are trimmed. An onclick handler gets no
// language. Only the first onclick of a tag counts, and "#" values produce nothing.
TEST(MarkupParserCollections, HandlersAndScriptUrlsBecomeScriptBlocks)
{
    MarkupParser parser;
    (void)Collect(parser, "<a href=\"javascript:return go(1)\">1</a>"
                          "<a href=\"vbscript:  Go 2\">2</a>"
                          "<area href=\"JScript:go(3)\">"
                          "<a href=\"a.html\" onclick=\"  return check(this)\">4</a>"
                          "<input type=button onclick=\"send()\" onclick=\"#\" onclick=\"never()\">"
                          "<a onclick=\"#x\" href=\"#\">5</a>");
    EXPECT_EQ(parser.Handlers(), "<SCRIPT language=\"JavaScript\">\r\n go(1)\r\n</SCRIPT>\r\n"
                                 "<SCRIPT language=\"VBScript\">\r\nGo 2\r\n</SCRIPT>\r\n"
                                 "<SCRIPT language=\"JScript\">\r\ngo(3)\r\n</SCRIPT>\r\n"
                                 "<SCRIPT>\r\n check(this)\r\n</SCRIPT>\r\n"
                                 "<SCRIPT language=\"JavaScript\">\r\nsend()\r\n</SCRIPT>\r\n");
}

// Handlers are kept inside forms, nested ones included, and "&quot;" is decoded to a quote. A
// first onclick of "#" still counts as the first one, so "never()" is dropped.
TEST(MarkupParserCollections, ButtonsInsideAFormKeepTheirHandlers)
{
    MarkupParser parser;
    (void)Collect(parser, "<form action=\"s.html\"><INPUT type=button onClick=\"location.href='p4.html'; return "
                          "false;\"><input onclick='go(&quot;x&quot;)'><input onclick=\"#\" onclick=\"never()\">"
                          "<form><input type=button onclick=\"inner()\"></form></form><input onclick=\"after()\">");
    EXPECT_EQ(parser.Handlers(),
              "<SCRIPT language=\"JavaScript\">\r\nlocation.href='p4.html'; return false;\r\n</SCRIPT>\r\n"
              "<SCRIPT language=\"JavaScript\">\r\ngo(\"x\")\r\n</SCRIPT>\r\n"
              "<SCRIPT language=\"JavaScript\">\r\ninner()\r\n</SCRIPT>\r\n"
              "<SCRIPT language=\"JavaScript\">\r\nafter()\r\n</SCRIPT>\r\n");
}

// Every language attribute is kept, re-quoted. A src of "#" leaves the tag treated as inline, so
// "b()" is kept. With no fetcher set, the src "a#x.js" script contributes nothing, not even its
// body. An unclosed script runs to the end of the page and is closed in the output.
TEST(MarkupParserCollections, InlineScriptsAreCollectedWithTheirLanguage)
{
    MarkupParser parser;
    const auto links = Collect(parser, "<script language=\"JavaScript\" language=VBScript>var a=1;</script>"
                                       "<SCRIPT src=\"#\">b()</SCRIPT><script src=\"a#x.js\">c()</script>"
                                       "<a href=after.html>after</a><script>never closed");
    EXPECT_EQ(parser.Scripts(), "<SCRIPT language=\"JavaScript\" language=\"VBScript\">\r\nvar a=1;</SCRIPT>\r\n"
                                "<SCRIPT>\r\nb()</SCRIPT>\r\n"
                                "<SCRIPT>\r\nnever closed</SCRIPT>\r\n");
    EXPECT_EQ(UrlsAndTexts(links), (std::vector<FoundLink>{{"http://h/d/after.html", "after"}}));
}

// ".js" is matched case-insensitively, and "gen.jsp?x=1" counts too, but "x.vbs" is neither
// fetched nor kept. The body written between the tags of a fetched script is replaced by the
// fetched text, which goes straight after the opening tag.
TEST(MarkupParserCollections, ExternalScriptsAreFetchedOnlyWhenTheyAreScriptFiles)
{
    FakeScriptFetcher fetcher;
    fetcher.bodies = {
        {"http://h/d/lib.js", "lib();"}, {"http://h/s/UP.JS", "up();"}, {"http://h/d/gen.jsp?x=1", "gen();"}};
    MarkupParser parser;
    parser.SetScriptFetcher(&fetcher);
    const auto links = Collect(parser, "<script src=\"lib.js\" language=\"JavaScript\">ignored()</script>"
                                       "<script src=\"../s/UP.JS\"></script>"
                                       "<script src=\"x.vbs\">vb()</script>"
                                       "<script src='gen.jsp?x=1'></script>"
                                       "<a href=after.html>after</a>");
    EXPECT_EQ(fetcher.requests,
              (std::vector<std::string>{"http://h/d/lib.js", "http://h/s/UP.JS", "http://h/d/gen.jsp?x=1"}));
    EXPECT_EQ(fetcher.referrers, std::vector<std::string>(3, kPage));
    EXPECT_EQ(parser.Scripts(), "<SCRIPT language=\"JavaScript\">lib();\r\n</SCRIPT>\r\n"
                                "<SCRIPT>up();\r\n</SCRIPT>\r\n"
                                "<SCRIPT>gen();\r\n</SCRIPT>\r\n");
    EXPECT_EQ(UrlsAndTexts(links), (std::vector<FoundLink>{{"http://h/d/after.html", "after"}}));
}

// The body starting with "MZ" gives an empty block, and nul.js is cut at its NUL byte, leaving
// "a". All five are requested, but only four are cached: down.js, which the fake refuses, is the
// one left out.
TEST(MarkupParserCollections, UnusableScriptsAreCachedAndFailedRequestsAreNot)
{
    FakeScriptFetcher fetcher;
    fetcher.bodies = {{"http://h/d/exe.js", "MZ\x90"}, {"http://h/d/nul.js", std::string("a\0b", 3)}};
    fetcher.refused = {"http://h/d/down.js"};
    fetcher.failing = {"http://h/d/broken.js"};
    const std::string page = "<script src=exe.js></script><script src=empty.js></script>"
                             "<script src=down.js></script><script src=broken.js></script>"
                             "<script src=nul.js></script>";
    MarkupParser parser;
    parser.SetScriptFetcher(&fetcher);
    (void)Collect(parser, page);
    const std::string expected = "<SCRIPT>\r\n</SCRIPT>\r\n<SCRIPT>\r\n</SCRIPT>\r\n<SCRIPT>\r\n</SCRIPT>\r\n"
                                 "<SCRIPT>\r\n</SCRIPT>\r\n<SCRIPT>a\r\n</SCRIPT>\r\n";
    EXPECT_EQ(parser.Scripts(), expected);
    EXPECT_EQ(fetcher.requests.size(), 5u);
    EXPECT_EQ(parser.CachedScripts().Count(), 4);

    // On the next page only the refused one is asked for again.
    fetcher.requests.clear();
    (void)Collect(parser, page);
    EXPECT_EQ(fetcher.requests, std::vector<std::string>{"http://h/d/down.js"});
    EXPECT_EQ(parser.Scripts(), expected);
}

// The same script on 33 pages is fetched once. Scripts s0 to s31 fill slots 0 to 31. s32 then
// overwrites slot 0, which held s0, and Next moves to 1. Asking for s0 again refetches it into
// slot 1, replacing s1, and Next becomes 2.
TEST(MarkupParserCollections, ScriptCacheIsARingOf32)
{
    FakeScriptFetcher fetcher;
    MarkupParser parser;
    parser.SetScriptFetcher(&fetcher);
    const auto pageNaming = [](int script) { return "<script src=\"s" + std::to_string(script) + ".js\"></script>"; };
    // The same script on 33 pages is fetched once.
    for (int page = 0; page < 33; ++page)
        (void)Collect(parser, pageNaming(0));
    EXPECT_EQ(fetcher.requests.size(), 1u);

    // 32 more scripts fill the ring and push the first one out.
    for (int script = 1; script <= 32; ++script)
    {
        fetcher.bodies["http://h/d/s" + std::to_string(script) + ".js"] = "s" + std::to_string(script) + "();";
        (void)Collect(parser, pageNaming(script));
    }
    EXPECT_EQ(parser.CachedScripts().Count(), 32);
    EXPECT_EQ(parser.CachedScripts().Next(), 1);
    fetcher.requests.clear();
    (void)Collect(parser, pageNaming(32) + pageNaming(1));
    EXPECT_TRUE(fetcher.requests.empty());
    EXPECT_EQ(parser.Scripts(), "<SCRIPT>s32();\r\n</SCRIPT>\r\n<SCRIPT>s1();\r\n</SCRIPT>\r\n");
    (void)Collect(parser, pageNaming(0));
    EXPECT_EQ(fetcher.requests, std::vector<std::string>{"http://h/d/s0.js"});
    EXPECT_EQ(parser.CachedScripts().Next(), 2);
}

// The document is the form HTML, then the inline script rewritten, then the handler blocks, with
// one more "\r\n" at the end. The assignment to location.href becomes a document.writeln building
// an anchor, and the alert line is gone.
TEST(MarkupParserDocument, HoldsFormsAndTheRewrittenScripts)
{
    MarkupParser parser;
    (void)ParseLinks(parser,
                     "<form action=f.cgi method=get><input name=q></form>"
                     "<script>location.href = \"n.html\";\nalert('x');\n</script>"
                     "<a href=\"javascript:go(2)\">x</a>",
                     kPage);
    EXPECT_EQ(parser.ScriptDocument(), "\r\n<form action=f.cgi method=post>\r\n<input name=q>\r\n</form>\r\n"
                                       "<SCRIPT>\r\n"
                                       "document.writeln(\"<a href=\"+ 'n.html'+\"></a>\")\r\n"
                                       "</SCRIPT>\r\n"
                                       "<SCRIPT language=\"JavaScript\">\r\n"
                                       "go(2)\r\n"
                                       "</SCRIPT>\r\n"
                                       "\r\n");
}

// Here "<input name=a>" would be collected as 18 bytes with its framing, under 20, so the document
// is empty. "<input name=abcd>" gives 21 bytes and is kept.
TEST(MarkupParserDocument, IsEmptyWhenShorterThan20BytesOrWhenScriptsAreOff)
{
    MarkupParser parser;
    (void)ParseLinks(parser, "<input name=a>", kPage);
    EXPECT_EQ(parser.ScriptDocument(), "");
    (void)ParseLinks(parser, "<input name=abcd>", kPage);
    EXPECT_EQ(parser.ScriptDocument(), "\r\n<input name=abcd>\r\n");

    // With script support off external scripts are still fetched and cached.
    FakeScriptFetcher fetcher;
    fetcher.bodies = {{"http://h/d/lib.js", "location.href = 'x.html';"}};
    parser.SetScriptFetcher(&fetcher);
    // With support off the document stays empty, even though the form and the fetched script were
    // gathered.
    parser.SetScriptSupport(0);
    (void)ParseLinks(parser, "<form></form><script src=lib.js></script><script>a()</script>", kPage);
    EXPECT_EQ(parser.ScriptDocument(), "");
    EXPECT_EQ(fetcher.requests.size(), 1u);
    EXPECT_EQ(parser.CachedScripts().Count(), 1);
}
