#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/analysis/parse_page.h"

using namespace fotorake;

namespace
{
const std::string kPage = "http://h/d/p.html";

std::vector<FoundLink> Links(const std::string& page, const std::string& inheritedText = {})
{
    MarkupParser parser;
    return UrlsAndTexts(ParseLinks(parser, page, kPage, inheritedText));
}

struct LinkCase
{
    const char* page;
    std::vector<FoundLink> links;
};

const LinkCase kLinkCases[] = {
    {"<A HREF=Next.html>Next page</A>", {{"http://h/d/Next.html", "Next page"}}},
    {"<a HREF = \"x.html\" >x</a>", {{"http://h/d/x.html", "x"}}},
    {"<a\r\nhref='x.html'>x</a>", {{"http://h/d/x.html", "x"}}},
    {"<a href=\"http://other/x.jpg\">o</a>", {{"http://other/x.jpg", "o"}}},
    // Fragments and empty values yield nothing.
    {"<a href=\"#top\">t</a><a href=\"\">e</a><a href=\" #a \">s</a>", {}},
    // One-byte values are links like any other: the site's root, this folder, this page's query.
    {"<a href=\"/\">r</a><a href=/>u</a><a href='.'>d</a><a href=\"?\">q</a><a href=\"x\">x</a>",
     {{"http://h/", "r"},
      {"http://h/", "u"},
      {"http://h/d/", "d"},
      {"http://h/d/p.html?", "q"},
      {"http://h/d/x", "x"}}},
    // A value that cannot be made absolute is still offered, with an empty URL.
    {"<a href=\"mailto:me@h\">mail</a>", {{"", "mail"}}},
    // Script URLs and handlers are no links.
    {"<a href=\"javascript:return go(1)\">Go</a>", {}},
    {"<a href=\"VBScript:go\">Go</a><a href=\"jscript:go()\">Go</a>", {}},
    {"<a href=\"a.html\" onclick=\"check()\">Go</a>", {{"http://h/d/a.html", "Go"}}},
    // The anchor text runs to the next tag; a second link of the same tag gets none.
    {"<a href=\"a.html\" src=\"b.html\">Text</a>", {{"http://h/d/a.html", "Text"}, {"http://h/d/b.html", ""}}},
    {"<area href=\"m.html\" alt=\"Map\">Region<br>", {{"http://h/d/m.html", "Region"}}},
    {"<frame src=\"f.html\">", {{"http://h/d/f.html", ""}}},
    {"<a img=\"i.gif\">", {{"http://h/d/i.gif", ""}}},
    // Only the first picture attribute of a tag is used, usable or not.
    {"<img lowsrc=\"low.jpg\" src=\"big.jpg\">", {{"http://h/d/low.jpg", ""}}},
    {"<img src=\"#x\" lowsrc=\"l.jpg\">", {}},
    {"<img src=\"a\"><img src=\"  b.jpg  \">", {{"http://h/d/a", ""}, {"http://h/d/b.jpg", ""}}},
    {"<body background=\"bg.jpg\">Hello<p>", {{"http://h/d/bg.jpg", "Hello"}}},
    {"<embed src=\"m.swf\"><meta value=\"v.html\">", {{"http://h/d/m.swf", ""}, {"http://h/d/v.html", ""}}},
    {"<img src=\"'s.jpg'\">", {{"http://h/d/s.jpg", ""}}},
    // The alternative text, the last of several, unless it looks like a file name.
    {"<img alt=\"Photo\" src=\"p.jpg\"><br>", {{"http://h/d/p.jpg", "Photo"}}},
    {"<img alt=\"One\" alt=\"Two\" src=\"p.jpg\"><br>", {{"http://h/d/p.jpg", "Two"}}},
    {"<title>T</title><img alt=\"b.jpg\" src=\"p.jpg\"><br>", {{"http://h/d/p.jpg", "T"}}},
    {"<a href=\"a.html\" alt=\"Alt\"></a>", {{"http://h/d/a.html", ""}}},
    // After a single-quoted value the next name keeps the quote, so it never matches.
    {"<img src='a.jpg' alt=\"x\"><br>", {{"http://h/d/a.jpg", ""}}},
    {"<img alt='x' src=\"a.jpg\">", {}},
    // Tags that carry links elsewhere or are not among the twelve yield nothing here.
    {"<iframe src=\"f.html\"></iframe><meta http-equiv=\"refresh\" content=\"0; url=n.html\">"
     "<input type=\"image\" src=\"b.gif\"><link href=\"s.css\"><abbr href=\"x.html\">",
     {}},
    // Comments hide tags.
    {"<!-- <a href=\"c.html\">c</a> --><a href=\"d.html\">d</a>", {{"http://h/d/d.html", "d"}}},
    {"a /* b <a href=\"c.html\">c</a> */ <a href=\"d.html\">d</a>", {{"http://h/d/d.html", "d"}}},
    // Quotes delimit nothing: a '>' in a later value ends the tag.
    {"<a href=\"x.html\" title=\"a>b\">text</a>", {{"http://h/d/x.html", "b\">text"}}},
    // A '<' followed by a space, '>' or '!', or without a later '>', starts no tag.
    {"< a href=x.html>x</a>", {}},
    {"<a href=x.html", {}},
    {"<>x<a href=y.html>y</a>", {{"http://h/d/y.html", "y"}}},
    // Form and select bodies are not scanned.
    {"<form action=f.cgi><a href=\"in.html\">in</a></form><a href=\"out.html\">out</a>",
     {{"http://h/d/out.html", "out"}}},
    {"<select><option><a href=\"in.html\">in</a></select><a href=\"out.html\">out</a>",
     {{"http://h/d/out.html", "out"}}},
    // A script body is cut out, a "</script>" inside one of its strings included.
    {"<script>document.write(\"<a href='in.html'>in</a></script>\");</script><a href=\"out.html\">out</a>",
     {{"http://h/d/out.html", "out"}}},
};
} // namespace

TEST(MarkupParserLinks, FindsTheLinksOfATable)
{
    for (const LinkCase& c : kLinkCases)
    {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Links(c.page), c.links);
    }
}

TEST(MarkupParserLinks, FillsTheLinkRecord)
{
    MarkupParser parser;
    const auto links = ParseLinks(parser, "<A HREF=Next.html>Next page</A>", kPage, {}, 7, 2);
    ASSERT_EQ(links.size(), 1u);
    const LinkRecord& link = links[0];
    EXPECT_EQ(link.url, "http://h/d/Next.html");
    EXPECT_EQ(link.text, "Next page");
    EXPECT_EQ(link.postData, "");
    EXPECT_EQ(link.referrer, kPage);
    EXPECT_EQ(link.taskId, 7);
    EXPECT_EQ(link.classHint, 0);
    EXPECT_EQ(link.level, 3);
}

TEST(MarkupParserLinks, TextFallsBackToAltThenInheritedTextThenTitle)
{
    const std::string page = "<title>  My pictures  </title><a href=\"x.html\"><img src=\"i.gif\"></a>"
                             "<img alt=\"Alt text\" src=\"j.gif\"></a>";
    EXPECT_EQ(Links(page), (std::vector<FoundLink>{{"http://h/d/x.html", "My pictures"},
                                                   {"http://h/d/i.gif", "My pictures"},
                                                   {"http://h/d/j.gif", "Alt text"}}));
    // An inherited text of 8 bytes or more comes before the title; a shorter one is not kept.
    EXPECT_EQ(Links(page, "Gallery!")[0].text, "Gallery!");
    EXPECT_EQ(Links(page, "Gallery")[0].text, "My pictures");

    MarkupParser parser;
    (void)ParseLinks(parser, page, kPage);
    EXPECT_EQ(parser.PageTitle(), "My pictures");
}

TEST(MarkupParserLinks, AnchorTextIsCutTo64BytesAtACharacterBoundary)
{
    const std::string longText(100, 'x');
    EXPECT_EQ(Links("<a href=a.html>" + longText + "</a>")[0].text, std::string(64, 'x'));
    // "é" is two bytes; cutting after the first of them would leave half a character.
    const std::string accented = std::string(63, 'x') + "\xC3\xA9" + "tail";
    EXPECT_EQ(Links("<a href=a.html>" + accented + "</a>")[0].text, std::string(63, 'x'));
}

TEST(MarkupParserLinks, ResolvesAgainstEachPageOfAParserInTurn)
{
    MarkupParser parser;
    EXPECT_EQ(UrlsAndTexts(ParseLinks(parser, "<a href=a.html>a</a>", "http://one/x/p.html")),
              (std::vector<FoundLink>{{"http://one/x/a.html", "a"}}));
    EXPECT_EQ(UrlsAndTexts(ParseLinks(parser, "<title>Two</title><a href=b.html></a>", "https://two/y/")),
              (std::vector<FoundLink>{{"https://two/y/b.html", "Two"}}));
    // The title belongs to its page.
    EXPECT_EQ(UrlsAndTexts(ParseLinks(parser, "<a href=c.html></a>", "http://three/")),
              (std::vector<FoundLink>{{"http://three/c.html", ""}}));
}
