#include <string>

#include <gtest/gtest.h>

#include "analysis/character_references.h"
#include "tests/analysis/fake_script_fetcher.h"
#include "tests/analysis/parse_page.h"

using namespace fotorake;

namespace
{
struct DecodeCase
{
    const char* value;
    const char* decoded;
};

const DecodeCase kDecodeCases[] = {
    {"q.html?x=1&amp;y=2", "q.html?x=1&y=2"},
    {"q.html?x=1&#38;y=2", "q.html?x=1&y=2"},
    {"q.html?x=1&#x26;y=2", "q.html?x=1&y=2"},
    {"q.html?x=1&#X26;y=2", "q.html?x=1&y=2"},
    {"&quot;a&quot; &lt;b&gt; &apos;c&apos; &AMP;", "\"a\" <b> 'c' &"},
    {"&eacute;&copy;&euro;&#233;&#x1F600;", "\xC3\xA9\xC2\xA9\xE2\x82\xAC\xC3\xA9\xF0\x9F\x98\x80"},
    // The semicolon may be left out after a number, and after amp, lt, gt and quot unless the name goes on.
    {"a&#38b&amp c&ampd&amp=e", "a&b& c&ampd&amp=e"},
    // Other names need their semicolon: "&copy=2" in a query is a parameter.
    {"?a=1&copy=2&reg", "?a=1&copy=2&reg"},
    // Unknown names, bare ampersands and references without digits stay as written.
    {"&nosuch; & &; &#; &#x; &&amp;", "&nosuch; & &; &#; &#x; &&"},
    // Decoding is one pass: "&amp;amp;" is "&amp;".
    {"&amp;amp;", "&amp;"},
    // No character, a surrogate or a number past Unicode is the replacement character; 0x80-0x9F are
    // read as windows-1252.
    {"&#0;&#xD800;&#99999999999;&#150;&#x81;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x80\x93\xC2\x81"},
};

TEST(DecodeCharacterReferences, DecodesTheReferencesOfATable)
{
    for (const DecodeCase& c : kDecodeCases)
    {
        std::string value = c.value;
        DecodeCharacterReferences(value);
        EXPECT_EQ(value, c.decoded) << c.value;
    }
}

// Every tag kind the scanner takes a link from, with the ampersand written in each way a page writes it.
TEST(MarkupParserCharacterReferences, LinksOfEveryTagKindAreDecodedBeforeTheyAreResolved)
{
    const char* const kTags[] = {
        "<a href=\"q.html?x=1%sy=2\">t</a>", "<a src=\"q.html?x=1%sy=2\">t</a>",      "<a img='q.html?x=1%sy=2'>t</a>",
        "<area href=q.html?x=1%sy=2>",       "<frame src=\"q.html?x=1%sy=2\">",       "<img src=\"q.html?x=1%sy=2\">",
        "<img lowsrc=\"q.html?x=1%sy=2\">",  "<body background=\"q.html?x=1%sy=2\">", "<embed src=\"q.html?x=1%sy=2\">",
        "<meta value=\"q.html?x=1%sy=2\">",
    };
    const char* const kAmpersands[] = {"&amp;", "&#38;", "&#x26;"};
    for (const char* tag : kTags)
    {
        for (const char* ampersand : kAmpersands)
        {
            std::string page(256, '\0');
            page.resize(static_cast<std::size_t>(std::snprintf(page.data(), page.size(), tag, ampersand)));
            MarkupParser parser;
            const auto links = ParseLinks(parser, page, "http://h/d/p.html");
            ASSERT_EQ(links.size(), 1u) << page;
            EXPECT_EQ(links[0].url, "http://h/d/q.html?x=1&y=2") << page;
        }
        std::string page(256, '\0');
        page.resize(static_cast<std::size_t>(std::snprintf(page.data(), page.size(), tag, "&quot;")));
        MarkupParser parser;
        const auto links = ParseLinks(parser, page, "http://h/d/p.html");
        ASSERT_EQ(links.size(), 1u) << page;
        EXPECT_EQ(links[0].url, "http://h/d/q.html?x=1%22y=2") << page;
    }
}

TEST(MarkupParserCharacterReferences, ScriptFilesAndHandlersAreDecoded)
{
    FakeScriptFetcher fetcher;
    MarkupParser parser;
    parser.SetScriptFetcher(&fetcher);
    parser.SetScriptSupport(0);
    (void)ParseLinks(parser,
                     "<script src=\"lib.js?a=1&amp;b=2\"></script><script src='lib.js?a=1&#38;c=&quot;3&quot;'>"
                     "</script><a href=\"javascript:go('a&amp;b')\">x</a>"
                     "<input type=button onclick=\"location.href=&quot;i.html?a=1&amp;b=2&quot;\">",
                     "http://h/d/p.html");
    EXPECT_EQ(fetcher.requests,
              (std::vector<std::string>{"http://h/d/lib.js?a=1&b=2", "http://h/d/lib.js?a=1&c=%223%22"}));
    EXPECT_EQ(parser.Handlers(),
              "<SCRIPT language=\"JavaScript\">\r\ngo('a&b')\r\n</SCRIPT>\r\n"
              "<SCRIPT language=\"JavaScript\">\r\nlocation.href=\"i.html?a=1&b=2\"\r\n</SCRIPT>\r\n");
}
} // namespace
