/*
 * Runs the command-line links command on small pages and checks the rows added by the extended
 * pass, which reads srcset, lazy-loading data attributes, style url() values, meta tags, frames
 * and similar places the markup pass does not. Each listing row is tab-separated: URL, text,
 * level, post data, referrer, source and kind. The table-driven test compares runs with and
 * without --no-extended-links to show the pass adds exactly its own rows at the end and leaves the
 * others unchanged. The other tests cover the options that keep the largest srcset candidate or
 * turn the pass off, and style sheets fetched over HTTP.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/http_test_server.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
// Passed as --page-url, it resolves every relative link and appears as the referrer in each row.
const std::string kPageUrl = "http://h/d/p.html";

struct Row
{
    std::string url;
    std::string text;
};

// One small page per place the extended pass reads, with the rows it must add.
struct ExtendedCase
{
    std::string name;
    std::string page;
    std::vector<Row> extended;
};

// Each case's rows are expected in this order at the end of the listing; their text comes from the
// picture's alt or, when there is none, from the page title.
const std::vector<ExtendedCase> kCases = {
    {"srcset with density descriptors beside src",
     "<img src=\"s.jpg\" srcset=\"m.jpg 2x, l.jpg 3x\" alt=\"Cat\">",
     {{"http://h/d/m.jpg", "Cat"}, {"http://h/d/l.jpg", "Cat"}}},
    {"srcset with width descriptors",
     "<title>Zoo</title><img srcset=\"w/480.jpg 480w,w/1080.jpg  1080w\" sizes=\"50vw\">",
     {{"http://h/d/w/480.jpg", "Zoo"}, {"http://h/d/w/1080.jpg", "Zoo"}}},
    {"picture with two sources",
     "<picture><source media=\"(min-width: 800px)\" srcset=\"big.png\">"
     "<source srcset=\"p1.jpg 1x, p2.jpg 2x\"><img src=\"p.jpg\"></picture>",
     {{"http://h/d/big.png", ""}, {"http://h/d/p1.jpg", ""}, {"http://h/d/p2.jpg", ""}}},
    {"lazy data-src beside a placeholder src",
     "<img src=\"blank.gif\" data-src=\"/real.jpg\" alt=\"Lazy one\">",
     {{"http://h/real.jpg", "Lazy one"}}},
    {"data-srcset",
     "<img data-srcset=\"a1.jpg 1x, a2.jpg 2x\">",
     {{"http://h/d/a1.jpg", ""}, {"http://h/d/a2.jpg", ""}}},
    {"data-original, data-lazy-src and data-full on any element",
     "<div data-original=\"o.jpg\"></div><img data-lazy-src=\"z.jpg\"><a data-full=\"f.png\">F</a>",
     {{"http://h/d/o.jpg", ""}, {"http://h/d/z.jpg", ""}, {"http://h/d/f.png", ""}}},
    {"other data-* only with a picture extension",
     "<span data-zoom-image=\"big.jpeg?v=2\" data-id=\"3\" data-caption=\"see.notes\" data-page=\"x.html\">",
     {{"http://h/d/big.jpeg?v=2", ""}}},
    {"input of type image, inside a form",
     "<form action=\"f.cgi\"><input type=\"IMAGE\" src=\"go.gif\"></form>",
     {{"http://h/d/go.gif", ""}}},
    {"background of any element; the body's stays with the markup",
     "<body background=\"b.gif\"><table background=\"bg.png\"><tr><td background=\"cell.jpg\">",
     {{"http://h/d/bg.png", ""}, {"http://h/d/cell.jpg", ""}}},
    {"og:image and twitter:image",
     "<meta property=\"og:image\" content=\"http://cdn.h/og.jpg\"><meta name=\"twitter:image\" content=\"tw.jpg\">",
     {{"http://cdn.h/og.jpg", ""}, {"http://h/d/tw.jpg", ""}}},
    {"link rel=image_src", "<link rel=\"image_src\" href=\"thumb.jpg\">", {{"http://h/d/thumb.jpg", ""}}},
    {"url() in a style attribute",
     "<div style=\"background-image: url('st.jpg'); color: red\">x</div>",
     {{"http://h/d/st.jpg", ""}}},
    {"url() in a style block, quoted with a space and bare; fonts left out",
     "<style>\nbody { background: url(\"a b.png\") }\n.x { background: URL( x.png ) }\n"
     "@font-face { src: url(f.woff) }\n/* url(c.jpg) */\n</style>",
     {{"http://h/d/a%20b.png", ""}, {"http://h/d/x.png", ""}}},
    {"iframe", "<iframe src=\"inner.html\" width=\"300\"></iframe>", {{"http://h/d/inner.html", ""}}},
    {"frame the scanner misses after a single-quoted value; one it reads stays with the markup",
     "<frameset><frame name='f' src=\"fr.html\"><frame src=\"seen.html\"></frameset>",
     {{"http://h/d/fr.html", ""}}},
    {"meta refresh", "<meta http-equiv=\"Refresh\" content=\"5; URL='next.html'\">", {{"http://h/d/next.html", ""}}},
    {"character references in values, each address once",
     "<img srcset=\"q.jpg?a=1&amp;b=2 2x\" data-src=\"q.jpg?a=1&#38;b=2\">",
     {{"http://h/d/q.jpg?a=1&b=2", ""}}},
    {"a page with nothing extended", "<a href=\"n.html\">N</a><img src=\"i.jpg\" alt=\"i.jpg\">", {}},
};

// Formats one listing row: URL, text, level 1, empty post data, kPageUrl as referrer, the source,
// and page or picture depending on whether the URL ends in .html.
std::string RowText(const Row& row, const std::string& source)
{
    const std::string kind = row.url.ends_with(".html") ? "page" : "picture";
    return row.url + '\t' + row.text + "\t1\t\t" + kPageUrl + '\t' + source + '\t' + kind + '\n';
}

// Splits text into lines that keep their newline, so the lines join back into the same text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < text.size();)
    {
        const std::size_t end = text.find('\n', pos);
        lines.push_back(text.substr(pos, end - pos + 1));
        pos = end + 1;
    }
    return lines;
}

// Drops the rows whose source column is extended, leaving the markup pass's rows.
std::string WithoutExtendedRows(const std::string& listing)
{
    std::string kept;
    for (const std::string& line : Lines(listing))
    {
        if (line.find("\textended\t") == std::string::npos)
            kept += line;
    }
    return kept;
}
} // namespace

TEST(CliExtendedLinks, EachPlaceGivesExactlyItsRowsAndTheOtherRowsStayAsTheyWere)
{
    TempDir dir;
    for (const ExtendedCase& test : kCases)
    {
        SCOPED_TRACE(test.name);
        WriteFileBytes(dir / "page.html", test.page);
        // The same page is listed twice, with and without the extended pass; --no-scripts keeps
        // script output out of both runs.
        const auto with = RunCli({"--config-dir", dir.Path().string(), "links", (dir / "page.html").string(),
                                  "--page-url", kPageUrl, "--no-scripts"});
        const auto without = RunCli({"--config-dir", dir.Path().string(), "links", (dir / "page.html").string(),
                                     "--page-url", kPageUrl, "--no-scripts", "--no-extended-links"});
        ASSERT_EQ(with.exitCode, 0) << with.err;
        ASSERT_EQ(without.exitCode, 0) << without.err;
        std::string expected;
        for (const Row& row : test.extended)
            expected += RowText(row, "extended");
        // The extended rows come last and in the case's order.
        EXPECT_TRUE(with.out.ends_with(expected)) << with.out;
        // The size difference proves that no extended row was written beyond the expected ones.
        EXPECT_EQ(with.out.size() - WithoutExtendedRows(with.out).size(), expected.size()) << with.out;
        // With the extended rows removed, the listing equals the run without the pass, so the pass
        // changes no other row.
        EXPECT_EQ(WithoutExtendedRows(with.out), without.out);
    }
}

TEST(CliExtendedLinks, TheOptionTurnsThePassOffAndSrcsetLargestKeepsOneCandidate)
{
    TempDir dir;
    // With largest-candidate selection, l.jpg at 3x beats m.jpg at 2x and the bare s.jpg, and
    // w/1080.jpg at 1080w beats 480w.
    WriteFileBytes(dir / "page.html", "<img srcset=\"m.jpg 2x, l.jpg 3x, s.jpg\"><picture>"
                                      "<source srcset=\"w/1080.jpg 1080w, w/480.jpg 480w\"><img src=\"p.jpg\">");
    const std::vector<std::string> links = {
        "--config-dir", dir.Path().string(), "links", (dir / "page.html").string(), "--page-url", kPageUrl};

    // The options command stores the setting in the config directory, so it applies to the later
    // runs that use the same directory.
    ASSERT_EQ(RunCli({"--config-dir", dir.Path().string(), "options", "DOWNLOAD/SRCSETLARGEST=1"}).exitCode, 0);
    auto result = RunCli(links);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The markup's p.jpg comes first, then one extended row for each srcset.
    EXPECT_EQ(result.out,
              "url\ttext\tlevel\tpostData\treferrer\tsource\tkind\n" + RowText({"http://h/d/p.jpg", ""}, "markup") +
                  RowText({"http://h/d/l.jpg", ""}, "extended") + RowText({"http://h/d/w/1080.jpg", ""}, "extended"));

    // With the pass switched off by option only the markup row is left; the srcset option is still
    // set but has nothing to act on.
    ASSERT_EQ(RunCli({"--config-dir", dir.Path().string(), "options", "DOWNLOAD/EXTENDEDLINKS=0"}).exitCode, 0);
    result = RunCli(links);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "url\ttext\tlevel\tpostData\treferrer\tsource\tkind\n" + RowText({"http://h/d/p.jpg", ""}, "markup"));
}

TEST(CliExtendedLinks, LinkedStyleSheetsAndTheirImportsAreFetchedOnceAndResolvedAgainstTheSheet)
{
    TempDir dir;
    HttpTestServer server;
    // The page names site.css twice, once by link and once by @import, and the two sheets import
    // each other, so each sheet can be reached more than once.
    server.Route("/d/page.html", TextReply("<link rel=\"stylesheet\" href=\"css/site.css\">"
                                           "<style>@import \"css/site.css\"; .t { background: url(t.gif) }</style>"));
    server.Route("/d/css/site.css",
                 TextReply("@import url(more.css);\n.a { background: url(../img/a.png) }", "text/css"));
    server.Route("/d/css/more.css", TextReply("@import 'site.css';\n.b { background: url(\"b b.jpg\") }", "text/css"));

    const auto result = RunCli({"--config-dir", dir.Path().string(), "links", server.Url("/d/page.html")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string host = "http://127.0.0.1:" + std::to_string(server.Port());
    const std::string page = server.Url("/d/page.html");
    // A url() in a sheet resolves against that sheet, so ../img/a.png from /d/css/ gives
    // /d/img/a.png and "b b.jpg" becomes /d/css/b%20b.jpg, while the inline style's t.gif resolves
    // against the page; every row keeps the page as its referrer.
    EXPECT_EQ(result.out, "url\ttext\tlevel\tpostData\treferrer\tsource\tkind\n" + host + "/d/t.gif\t\t1\t\t" + page +
                              "\textended\tpicture\n" + host + "/d/img/a.png\t\t1\t\t" + page +
                              "\textended\tpicture\n" + host + "/d/css/b%20b.jpg\t\t1\t\t" + page +
                              "\textended\tpicture\n");
    std::vector<std::string> sheets;
    // Collects the sheet paths the server was asked for, in request order.
    for (const RecordedRequest& request : server.Requests())
    {
        if (request.Path().ends_with(".css"))
            sheets.push_back(request.Path());
    }
    // Each sheet once, though the page names site.css twice and the two sheets import each other.
    EXPECT_EQ(sheets, (std::vector<std::string>{"/d/css/site.css", "/d/css/more.css"}));
}
