/*
 * Runs the CLI's links command on page files, on a local HTTP test server and on an address that
 * can't be reached, and compares the links found with expected tab-separated or JSON listings.
 * Each listed link carries its address resolved against the page address, its text, a level, any
 * post data, the referrer, whether markup or a script produced it, and whether it leads to a page,
 * a picture or neither. The scripted cases check that links built by running a page's scripts are
 * listed, and that --no-scripts leaves them out.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/http_test_server.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
// A page with CRLF line ends, a tab inside an anchor's text, an image, a script that navigates and
// a form; the form's action does not appear in any expected listing.
const std::string kPage = "<title>Gallery</title>\r\n"
                          "<a href=\"next.html\">Next\tpage</a>\r\n"
                          "<img src=\"/pics/a.jpg\" alt=\"A picture\">\r\n"
                          "<script>location.href = \"n.html\";\n</script>\r\n"
                          "<form action=\"target.cgi\"><input name=q></form>\r\n";
} // namespace

TEST(CliLinks, ListsTheLinksOfAPageFileInOrder)
{
    TempDir dir;
    WriteFileBytes(dir / "page.html", kPage);
    const auto result = RunCli({"links", (dir / "page.html").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The script's navigation, rewritten into an anchor without text, has the page title; both walks of
    // the scripted document find it.
    EXPECT_EQ(result.out, "url\ttext\tlevel\tpostData\treferrer\tsource\tkind\n"
                          "http://localhost/next.html\tNext page\t1\t\thttp://localhost/page.html\tmarkup\tpage\n"
                          "http://localhost/pics/a.jpg\tA picture\t1\t\thttp://localhost/page.html\tmarkup\tpicture\n"
                          "http://localhost/n.html\tGallery\t1\t\thttp://localhost/page.html\tscript\tpage\n"
                          "http://localhost/n.html\tGallery\t1\t\thttp://localhost/page.html\tscript\tpage\n");
}

TEST(CliLinks, PageUrlLevelAndJson)
{
    TempDir dir;
    WriteFileBytes(dir / "page.html", kPage);
    const auto result = RunCli({"links", (dir / "page.html").string(), "--page-url", "https://site/d/p.html", "--level",
                                "4", "--format", "json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "[{\"url\":\"https://site/d/next.html\",\"text\":\"Next\\u0009page\",\"level\":5,"
              "\"postData\":\"\",\"referrer\":\"https://site/d/p.html\",\"source\":\"markup\",\"kind\":\"page\"},"
              "{\"url\":\"https://site/pics/a.jpg\",\"text\":\"A picture\",\"level\":5,"
              "\"postData\":\"\",\"referrer\":\"https://site/d/p.html\",\"source\":\"markup\",\"kind\":\"picture\"},"
              "{\"url\":\"https://site/d/n.html\",\"text\":\"Gallery\",\"level\":5,"
              "\"postData\":\"\",\"referrer\":\"https://site/d/p.html\",\"source\":\"script\",\"kind\":\"page\"},"
              "{\"url\":\"https://site/d/n.html\",\"text\":\"Gallery\",\"level\":5,"
              "\"postData\":\"\",\"referrer\":\"https://site/d/p.html\",\"source\":\"script\",\"kind\":\"page\"}]\n");
}

TEST(CliLinks, DocumentShowsFormsAndRewrittenScriptsUnlessScriptsAreOff)
{
    TempDir dir;
    WriteFileBytes(dir / "page.html", kPage);
    auto result = RunCli({"links", (dir / "page.html").string(), "--document"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The document follows the links after an empty line and shows the form and the script as they
    // were rewritten, with CRLF line ends.
    const std::string document = "\r\n<form action=\"tarpost.cgi\">\r\n<input name=q>\r\n</form>\r\n"
                                 "<SCRIPT>\r\ndocument.writeln(\"<a href=\"+ 'n.html'+\"></a>\")\r\n</SCRIPT>\r\n\r\n";
    EXPECT_TRUE(result.out.ends_with("script\tpage\n\n" + document)) << result.out;

    result = RunCli({"links", (dir / "page.html").string(), "--document", "--no-scripts", "--format", "json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("{\"links\":[{")) << result.out;
    // In JSON the links and the document share one object, and with scripts off the document is
    // empty.
    EXPECT_TRUE(result.out.ends_with("}],\"document\":\"\"}\n")) << result.out;
}

TEST(CliLinks, ScriptLinksComeFromTheSandbox)
{
    TempDir dir;
    WriteFileBytes(dir / "page.html",
                   "<form name=\"f\" method=\"get\" action=\"find.cgi\"><input name=\"q\" value=\"a b\">"
                   "</form><script>var n = 2;\nf.q.value = 'p' + n;\nf.submit();</script>");
    // The script sets field q to "p" followed by n, giving p2, and then submits the form named f.
    auto result = RunCli({"links", (dir / "page.html").string(), "--page-url", "http://h/d/p.html"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The form's method was turned into post; its submission carries the field the script set.
    EXPECT_EQ(result.out, "url\ttext\tlevel\tpostData\treferrer\tsource\tkind\n"
                          "http://h/d/find.cgi\t\t1\tq=p2\thttp://h/d/p.html\tscript\tpage\n");

    result = RunCli({"links", (dir / "page.html").string(), "--no-scripts"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // With scripts off the form alone yields no link, so only the header is printed.
    EXPECT_EQ(result.out, "url\ttext\tlevel\tpostData\treferrer\tsource\tkind\n");
}

TEST(CliLinks, RefusesWhatItCannotAnalyse)
{
    TempDir dir;
    // Nothing can be fetched from port 1 of the loopback host, so the run fails with status 1;
    // --config-dir keeps this run's settings in the test folder.
    auto result = RunCli({"--config-dir", dir.Path().string(), "links", "http://127.0.0.1:1/page.html"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Can't fetch http://127.0.0.1:1/page.html"), std::string::npos) << result.err;

    result = RunCli({"links", (dir / "missing.html").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("missing.html"), std::string::npos);

    // No page at all, a negative level and an unknown option are usage errors with status 2.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"links"}, {"links", "x.html", "--level", "-1"}, {"links", "x.html", "--bogus"}})
    {
        result = RunCli(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.back();
    }
}

TEST(CliLinks, FetchesAPageAndItsExternalScriptsOverHttp)
{
    TempDir dir;
    HttpTestServer server;
    // The page loads w.js from its own folder and that script writes the anchor, so built.html can
    // only be found by fetching and running the external script.
    server.Route("/d/page.html", TextReply("<a href=\"next.html\">Next</a><script src=\"w.js\"></script>"));
    server.Route("/d/w.js", TextReply("document.write('<a href=\"built.html\">Built</a>');", "text/javascript"));
    CannedReply missing = TextReply("no");
    missing.status = 404;
    server.Route("/gone.html", missing);

    auto result = RunCli({"--config-dir", dir.Path().string(), "links", server.Url("/d/page.html")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Links resolve against the server's own address; the markup link and the script-built link
    // are both at level 1, with the page as referrer.
    const std::string host = "http://127.0.0.1:" + std::to_string(server.Port());
    EXPECT_NE(result.out.find(host + "/d/next.html\tNext\t1\t\t" + server.Url("/d/page.html") + "\tmarkup\tpage\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(host + "/d/built.html\tBuilt\t1\t\t" + server.Url("/d/page.html") + "\tscript\tpage\n"),
              std::string::npos)
        << result.out;

    result = RunCli({"--config-dir", dir.Path().string(), "links", server.Url("/gone.html")});
    EXPECT_EQ(result.exitCode, 1);
    // A 404 reply counts as a failed fetch with status 1, and the message names the HTTP status.
    EXPECT_NE(result.err.find("HTTP status 404"), std::string::npos) << result.err;
}

TEST(CliLinks, TodaysPictureExtensionsArePictures)
{
    TempDir dir;
    WriteFileBytes(dir / "page.html", "<img src=\"a.webp\"><a href=\"b.AVIF?w=1\">b</a><a href=\"c.apng\">c</a>"
                                      "<a href=\"d.svg\">d</a><a href=\"e.svgz\">e</a><a href=\"f.webm\">f</a>"
                                      "<a href=\"gallery/\">g</a>\n");
    // Scripts and extended links are off, so only the markup links are listed, one for each anchor
    // or image.
    const auto result = RunCli({"links", (dir / "page.html").string(), "--page-url", "http://h/p.html", "--no-scripts",
                                "--no-extended-links"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> kinds;
    // For each line after the header this keeps the first column, the address, and the last
    // column, the kind; the end + 1 check stops at the trailing newline.
    for (std::size_t end = result.out.find('\n'); end != std::string::npos && end + 1 < result.out.size();)
    {
        const std::size_t next = result.out.find('\n', end + 1);
        const std::string line = result.out.substr(end + 1, next - end - 1);
        kinds.push_back(line.substr(0, line.find('\t')) + " " + line.substr(line.rfind('\t') + 1));
        end = next;
    }
    // Extension matching ignores case and any query, as b.AVIF?w=1 shows; svgz counts as a
    // picture, a webm file is neither, and a folder address ending in a slash is a page.
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"http://h/a.webp picture", "http://h/b.AVIF?w=1 picture",
                                        "http://h/c.apng picture", "http://h/d.svg picture", "http://h/e.svgz picture",
                                        "http://h/f.webm neither", "http://h/gallery/ page"}))
        << result.out;
}
