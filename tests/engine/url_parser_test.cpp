/*
 * Tests the URL helpers against expected tables: ParseUrl's result codes and stored text, the
 * parts a successful parse fills in, ClassifyByExtension's class numbers, GetPathPart's
 * flag-selected pieces and NormaliseEntryUrl's cleanup. Each table row gets a fresh parser, except
 * the one test that reuses a parser on purpose to show that a second parse overwrites every field.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/entry_url.h"
#include "engine/url_parser.h"
#include "platform/path_part.h"
#include "platform/url_class.h"

namespace
{
struct ParseCase
{
    std::string input;
    std::int32_t result;
    std::string url; // as stored afterwards
};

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
};
} // namespace

TEST(CURLParser, ResultCodesAndStoredUrl)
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
        {"http://h/a\x01z", kEngineUrlTooLong, "http://h/a\x01z"},
        {std::string("http://h/a\0z", 12), kEngineUrlTooLong, std::string("http://h/a\0z", 12)},
        {"http://h/" + std::string(300, 'a'), kEngineUrlTooLong, "http://h/" + std::string(300, 'a')},
        {"http://" + std::string(256, 'h') + "/", kEngineUrlTooLong, "http://" + std::string(256, 'h') + "/"},
        {"http://" + std::string(255, 'h') + "/", kEngineOk, "http://" + std::string(255, 'h') + "/"},
        {"http://h/" + std::string(254, 'a'), kEngineOk, "http://h/" + std::string(254, 'a')},
        {"http://h/" + std::string(255, 'a'), kEngineUrlTooLong, "http://h/" + std::string(255, 'a')},
        {"http://" + std::string(256, 'u') + "@h/", kEngineUrlTooLong, "http://" + std::string(256, 'u') + "@h/"},
        {"http://u:" + std::string(256, 'p') + "@h/", kEngineUrlTooLong, "http://u:" + std::string(256, 'p') + "@h/"},
        {"http://h/\xC3\xA9t\xC3\xA9.jpg", kEngineOk, "http://h/\xC3\xA9t\xC3\xA9.jpg"},
        {"http://h/\xFF\xFE", kEngineOk, "http://h/\xFF\xFE"},
    };
    // The parser is built inside the loop so that no part of one row's parse can affect the next.
    for (const auto& [input, result, url] : cases)
    {
        CURLParser parser;
        EXPECT_EQ(parser.ParseUrl(input), result) << input;
        EXPECT_EQ(parser.url, url) << input;
    }
}

TEST(CURLParser, SplitsIntoParts)
{
    // The rows show several rules. Missing ports default by service: 80, 443, 21, and 0 for file.
    // An empty path becomes "/". The directory runs to the last '/' even inside a query, as in
    // "/x/show.cgi?img=a/". A path space becomes %20 but a query space does not. Dot segments are
    // resolved and the fragment is dropped. The scheme's case is ignored, while the host's case is
    // kept.
    const PartsCase cases[] = {
        {"http://host:8080/a/b/c.html", kServiceHttp, "host", 8080, "/a/b/c.html", "/a/b/", "", ""},
        {"http://Host.Example/", kServiceHttp, "Host.Example", 80, "/", "/", "", ""},
        {"http://h", kServiceHttp, "h", 80, "/", "/", "", ""},
        {"HTTPS://u:p@h/x/show.cgi?img=a/b.jpg", kServiceHttps, "h", 443, "/x/show.cgi?img=a/b.jpg",
         "/x/show.cgi?img=a/", "u", "p"},
        {"ftp://h/pub/file.zip", kServiceFtp, "h", 21, "/pub/file.zip", "/pub/", "", ""},
        {"file:///tmp/a.jpg", kServiceFile, "", 0, "/tmp/a.jpg", "/tmp/", "", ""},
        {"http://h/my pic.jpg?q=a b", kServiceHttp, "h", 80, "/my%20pic.jpg?q=a b", "/", "", ""},
        {"http://h/a/../b/./c.html", kServiceHttp, "h", 80, "/b/c.html", "/b/", "", ""},
        {"http://h/a.html#frag", kServiceHttp, "h", 80, "/a.html", "/", "", ""},
    };
    for (const auto& c : cases)
    {
        CURLParser parser;
        ASSERT_EQ(parser.ParseUrl(c.input), kEngineOk) << c.input;
        EXPECT_EQ(parser.service, c.service) << c.input;
        EXPECT_EQ(parser.hostName, c.host) << c.input;
        EXPECT_EQ(parser.port, c.port) << c.input;
        EXPECT_EQ(parser.object, c.object) << c.input;
        EXPECT_EQ(parser.directory, c.directory) << c.input;
        EXPECT_EQ(parser.userName, c.user) << c.input;
        EXPECT_EQ(parser.password, c.password) << c.input;
        // The stored url stays exactly as given, even when object was encoded, resolved or cut.
        EXPECT_EQ(parser.url, c.input);
    }
}

TEST(CURLParser, ParsingAgainReplacesEveryPart)
{
    // The first URL fills every field that the second leaves empty or at its default, so any stale
    // user, password, port or directory would show up.
    CURLParser parser;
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
    // The extension ignores case, the query and the fragment. A fragment starts at the first '#',
    // so "a.html#x.jpg#y" counts as .html. A .cgi name is classed even though its query holds
    // "a.jpg". No extension, a trailing '/', an extension longer than 55 characters, or text that
    // cannot be split all give 1, while an unknown extension gives 0.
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
        // Text that cannot be split has no path, and so no extension.
        {"a.jpg", 1},
        {"mailto:a.jpg", 1},
        {"http://host/a\x01.jpg", 1},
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
    // The flags select pieces, and the result is them joined in path order. A dot inside a
    // directory is not an extension. A name that starts with a dot is all extension. An extension
    // longer than 55 characters, or a 70-character bare name, yields an empty result.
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

TEST(NormaliseEntryUrl, CutsAtLastHashAndAddsScheme)
{
    const std::pair<std::string, std::string> accepted[] = {
        {"http://a/x.html#top", "http://a/x.html"},  {"page.html#a", "http://page.html"},
        {"http://a/x#1#2", "http://a/x#1"},          {"", "http://"},
        {"site.com/start", "http://site.com/start"}, {"ftp://h/f", "ftp://h/f"},
        {"mailto:someone", "http://mailto:someone"},
    };
    for (const auto& [input, expected] : accepted)
    {
        std::string url = input;
        EXPECT_TRUE(NormaliseEntryUrl(url)) << input;
        EXPECT_EQ(url, expected) << input;
    }
    // Text that is nothing but a fragment is refused, because cutting it leaves nothing.
    for (const std::string refused : {"#top", "#"})
    {
        std::string url = refused;
        EXPECT_FALSE(NormaliseEntryUrl(url)) << refused;
    }
}
