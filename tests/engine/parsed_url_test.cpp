/*
 * Checks the engine's URL helpers: the result codes of ParsedUrl::ParseUrl, the fields it splits
 * out and the url it stores, and then ClassifyByExtension, GetPathPart and NormaliseEntryUrl. Each
 * test runs a table of rows and streams the input into failure messages, so a failure names its
 * row.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/entry_url.h"
#include "engine/parsed_url.h"
#include "platform/path_part.h"
#include "platform/url_class.h"

using namespace fotorake;

namespace
{
struct ParseCase
{
    std::string input;
    std::int32_t result;
    std::string url; // as stored afterwards
};

// The fields expected after a successful parse; port is filled in from the scheme when the input
// gives none.
struct PartsCase
{
    std::string input;
    std::int32_t service;
    std::string host;
    std::uint16_t port;
    std::string object;
    std::string directory;
    std::string user;
    std::string password;
    std::string url;
};
// Joins times copies of text, for expected strings in which each byte became a three-byte escape.
std::string Repeated(std::string_view text, std::size_t times)
{
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}
} // namespace

TEST(ParsedUrl, ResultCodesAndStoredUrl)
{
    const ParseCase cases[] = {
        {"host/x", kEngineBadScheme, "http://host/x"},
        {"host:8080/x", kEngineBadScheme, "http://host:8080/x"},
        {"", kEngineBadScheme, "http://"},
        {"//host/x", kEngineBadScheme, "//host/x"},
        {"mailto:a", kEngineBadScheme, "mailto:a"},
        {"javascript:go('a.html')", kEngineBadScheme, "javascript:go('a.html')"},
        {"news://host/group", kEngineBadScheme, "news://host/group"},
        {"http://", kEngineUrlTooLong, "http://"},
        {"http://h:99999/", kEngineUrlTooLong, "http://h:99999/"},
        // Controls and bytes above 127 are encoded, as browsers ask for them.
        {"http://h/a\x01z", kEngineOk, "http://h/a%01z"},
        {std::string("http://h/a\0z", 12), kEngineOk, "http://h/a%00z"},
        // Hosts a browser refuses.
        {"http://256.0.0.1/", kEngineUrlTooLong, "http://256.0.0.1/"},
        {"http://a b/", kEngineUrlTooLong, "http://a b/"},
        {"http://" + std::string(256, 'h') + "/", kEngineUrlTooLong, "http://" + std::string(256, 'h') + "/"},
        {"http://" + std::string(255, 'h') + "/", kEngineOk, "http://" + std::string(255, 'h') + "/"},
        // Paths and queries are carried up to the whole address's bound, 8192 bytes as asked for.
        {"http://h/" + std::string(2000, 'a'), kEngineOk, "http://h/" + std::string(2000, 'a')},
        {"http://h/?" + std::string(8182, 'q'), kEngineOk, "http://h/?" + std::string(8182, 'q')},
        {"http://h/?" + std::string(8183, 'q'), kEngineAddressTooLong, "http://h/?" + std::string(8183, 'q')},
        {"http://" + std::string(256, 'u') + "@h/", kEngineUrlTooLong, "http://" + std::string(256, 'u') + "@h/"},
        {"http://u:" + std::string(256, 'p') + "@h/", kEngineUrlTooLong, "http://u:" + std::string(256, 'p') + "@h/"},
        {"http://h/\xC3\xA9t\xC3\xA9.jpg", kEngineOk, "http://h/%C3%A9t%C3%A9.jpg"},
        {"http://h/\xFF\xFE", kEngineOk, "http://h/%FF%FE"},
        // An address too long only once encoded.
        {"http://h/" + std::string(2727, ' ') + "xx", kEngineOk, "http://h/" + Repeated("%20", 2727) + "xx"},
        {"http://h/" + std::string(2728, ' ') + "x", kEngineAddressTooLong, "http://h/" + std::string(2728, ' ') + "x"},
    };
    for (const auto& [input, result, url] : cases)
    {
        ParsedUrl parser;
        EXPECT_EQ(parser.ParseUrl(input), result) << input;
        EXPECT_EQ(parser.url, url) << input;
    }
}

TEST(ParsedUrl, SplitsIntoParts)
{
    // The host is lowercased, the default port is dropped from url, dot segments are resolved, the
    // fragment is removed and spaces are encoded. directory runs to the last '/' of object, even
    // inside the query as in "/x/show.cgi?img=a/". "0x7f.1" reads a hex first part and a last part
    // that fills three bytes, giving 127.0.0.1.
    const PartsCase cases[] = {
        {"http://host:8080/a/b/c.html", kServiceHttp, "host", 8080, "/a/b/c.html", "/a/b/", "", "",
         "http://host:8080/a/b/c.html"},
        {"http://Host.Example:80/", kServiceHttp, "host.example", 80, "/", "/", "", "", "http://host.example/"},
        {"http://h", kServiceHttp, "h", 80, "/", "/", "", "", "http://h/"},
        {"HTTPS://u:p@h/x/show.cgi?img=a/b.jpg", kServiceHttps, "h", 443, "/x/show.cgi?img=a/b.jpg",
         "/x/show.cgi?img=a/", "u", "p", "https://u:p@h/x/show.cgi?img=a/b.jpg"},
        {"ftp://h/pub/file.zip", kServiceFtp, "h", 21, "/pub/file.zip", "/pub/", "", "", "ftp://h/pub/file.zip"},
        {"file:///tmp/a.jpg", kServiceFile, "", 0, "/tmp/a.jpg", "/tmp/", "", "", "file:///tmp/a.jpg"},
        {"http://h/my pic.jpg?q=a b", kServiceHttp, "h", 80, "/my%20pic.jpg?q=a%20b", "/", "", "",
         "http://h/my%20pic.jpg?q=a%20b"},
        {"http://h/a/../b/./c.html", kServiceHttp, "h", 80, "/b/c.html", "/b/", "", "", "http://h/b/c.html"},
        {"http://h/a.html#frag", kServiceHttp, "h", 80, "/a.html", "/", "", "", "http://h/a.html"},
        {"http://h//folder/x", kServiceHttp, "h", 80, "//folder/x", "//folder/", "", "", "http://h//folder/x"},
        {"http://0x7f.1:8080/", kServiceHttp, "127.0.0.1", 8080, "/", "/", "", "", "http://127.0.0.1:8080/"},
        {"http://h/" + std::string(300, 'd') + "/p.jpg?" + std::string(300, 'q'), kServiceHttp, "h", 80,
         "/" + std::string(300, 'd') + "/p.jpg?" + std::string(300, 'q'), "/" + std::string(300, 'd') + "/", "", "",
         "http://h/" + std::string(300, 'd') + "/p.jpg?" + std::string(300, 'q')},
        // Credentials log in with their escapes undone.
        {"http://a%20b:p%3Aq@h/", kServiceHttp, "h", 80, "/", "/", "a b", "p:q", "http://a%20b:p%3Aq@h/"},
    };
    for (const auto& c : cases)
    {
        ParsedUrl parser;
        ASSERT_EQ(parser.ParseUrl(c.input), kEngineOk) << c.input;
        EXPECT_EQ(parser.service, c.service) << c.input;
        EXPECT_EQ(parser.hostName, c.host) << c.input;
        EXPECT_EQ(parser.port, c.port) << c.input;
        EXPECT_EQ(parser.object, c.object) << c.input;
        EXPECT_EQ(parser.directory, c.directory) << c.input;
        EXPECT_EQ(parser.userName, c.user) << c.input;
        EXPECT_EQ(parser.password, c.password) << c.input;
        EXPECT_EQ(parser.url, c.url);
    }
}

TEST(ParsedUrl, ParsingAgainReplacesEveryPart)
{
    // The second parse must clear the first address's user, password and port, so https brings 443
    // and both credentials come back empty.
    ParsedUrl parser;
    ASSERT_EQ(parser.ParseUrl("http://u:p@one:81/a/b.html"), kEngineOk);
    ASSERT_EQ(parser.ParseUrl("https://two/"), kEngineOk);
    EXPECT_EQ(parser.hostName, "two");
    EXPECT_EQ(parser.userName, "");
    EXPECT_EQ(parser.password, "");
    EXPECT_EQ(parser.port, 443);
    EXPECT_EQ(parser.directory, "/");
}

TEST(ClassifyByExtension, ClassesFromThePathAlone)
{
    // Extensions match in any case, and the query and anything after the first '#' are ignored; no
    // extension gives 1 and an unknown one 0. show.cgi is judged by its path, not by the jpg in
    // its query. A '.' plus 55 characters is still an unknown extension (0), while 56 count as
    // none (1), the same cut that GetPathPart shows.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"http://host/dir/Pic.JPG?x=1#top", 22},
        {"http://host/a.zip", 0},
        {"http://host/a.mov", 0},
        {"http://host/", 1},
        {"http://host/dir", 1},
        {"http://host/index", 1},
        {"http://host/a.msnw", 2},
        {"http://host/a.htm", 3},
        {"http://host/a.html", 4},
        {"http://host/a.php3", 21},
        {"http://host/a.jpg", 22},
        {"http://host/a.jpeg", 23},
        {"http://host/a.gif", 27},
        {"http://host/a.PNG", 31},
        {"http://host/a.dcx", 36},
        {"http://host/a.webp", 37},
        {"http://host/a.AVIF?w=200", 38},
        {"http://host/a.apng", 39},
        {"http://host/logo.svg#icon", 40},
        {"http://host/logo.svgz", 41},
        {"http://host/a.webm", 0},
        {"http://host/show.cgi?img=a.jpg", 11},
        {"http://host/show?img=a.jpg", 1},
        {"http://host/a.jpg?size=big", 22},
        {"http://host/a.jpg#b.html", 22},
        {"http://host/a.html#x.jpg#y", 4},
        {"http://host/dir.jpg/", 1},
        {"http://host/dir.d/file", 1},
        {"http://host/my pic.gif", 27},
        {"http://host/" + std::string(10, 'a') + "." + std::string(59, 'x'), 1},
        {"http://host/a." + std::string(55, 'x'), 0},
        {"http://host/a." + std::string(56, 'x'), 1},
        // The path as it is asked for decides.
        {"http://host/a\x01.jpg", 22},
        {"http://host/a.jpg/..", 1},
        {"http://host/pics\\a.jpg", 22},
        // Text that cannot be split has no path, and so no extension.
        {"a.jpg", 1},
        {"mailto:a.jpg", 1},
        {"", 1},
        {"http://host/\xC3\xA9.JPG", 22},
        {"http://host/a.\xC3\xA9", 0},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(ClassifyByExtension(url), expected) << url;
}

TEST(GetPathPart, SplitsByWindowsPathRules)
{
    struct Case
    {
        std::string path;
        unsigned int parts;
        std::string expected;
    };
    // parts is a bit mask, and the requested parts come back joined in path order. A leading dot
    // makes the whole name an extension, and a dot in a directory is not one; a 70-character name,
    // or a '.' plus 56 characters, gives empty parts.
    const Case cases[] = {
        {"", kPathExtension, ""},
        {"/a/b/c.jpg", kPathExtension, ".jpg"},
        {"/a/b/c.jpg", kPathDirectory | kPathFileName, "/a/b/c"},
        {"C:\\dir\\name.tar.gz", kPathDrive, "C:"},
        {"C:\\dir\\name.tar.gz", kPathDirectory, "\\dir\\"},
        {"C:\\dir\\name.tar.gz", kPathFileName | kPathExtension, "name.tar.gz"},
        {"/a.b/c", kPathExtension, ""},
        {"/a/.profile", kPathFileName, ""},
        {"/a/.profile", kPathExtension, ".profile"},
        {"/a/b.", kPathExtension, "."},
        {"/a." + std::string(55, 'x'), kPathExtension, "." + std::string(55, 'x')},
        {"/a." + std::string(56, 'x'), kPathExtension | kPathFileName, ""},
        {std::string(70, 'x'), kPathFileName, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPathPart(c.path, c.parts), c.expected) << c.path << " " << c.parts;
}

TEST(NormaliseEntryUrl, CutsAtLastHashAddsSchemeAndSerializes)
{
    const std::pair<std::string, std::string> accepted[] = {
        {"http://a/x.html#top", "http://a/x.html"},
        {"page.html#a", "http://page.html/"},
        {"http://a/x#1#2", "http://a/x"},
        {"", "http://"},
        {"site.com/start", "http://site.com/start"},
        {"ftp://h/f", "ftp://h/f"},
        {"mailto:someone", "http://mailto:someone"},
        // One serialization for every spelling of an address.
        {"HTTP://Site.COM:80/a/./b/../c d", "http://site.com/a/c%20d"},
        {"http:site.com", "http://site.com/"},
        {"http://192.168.257.", "http://192.168.1.1/"},
    };
    for (const auto& [input, expected] : accepted)
    {
        std::string url = input;
        EXPECT_TRUE(NormaliseEntryUrl(url)) << input;
        EXPECT_EQ(url, expected) << input;
    }
    // "#top" and "#" are refused, although "" alone is accepted above.
    for (const std::string refused : {"#top", "#"})
    {
        std::string url = refused;
        EXPECT_FALSE(NormaliseEntryUrl(url)) << refused;
    }
}
