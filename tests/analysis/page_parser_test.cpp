/*
 * Tests PageParser::MakeAbsoluteUrl, which joins a link to the address held in pageUrl and answers
 * either a pointer into its own combined string or nullptr. The tables fix the joins for relative,
 * rooted, query-only, protocol-relative and absolute links, and the refusals for other schemes and
 * bad hosts. A length test checks the kLongestAddress bound on the final address, and a
 * page-change test shows pageUrl is read again on each call. A random test compares thousands of
 * generated links with WebUrl::Parse against the same base, counting only http, https and ftp
 * results.
 */
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "analysis/page_parser.h"
#include "platform/web_url.h"

using namespace fotorake;

namespace
{
struct ResolveCase
{
    const char* pageUrl;
    const char* link;
    const char* expected; // nullptr: no result
};

// Expected addresses are in serialized form: scheme and host lower-cased, a default port dropped,
// the fragment removed, a backslash turned into a slash and a space percent-encoded.
const ResolveCase kResolveCases[] = {
    {"http://h/d/p.html", "Next.html", "http://h/d/Next.html"},
    {"http://h/d/p.html", " Next.html ", "http://h/d/Next.html"},
    {"http://h/d/e/p.html", "../up.html", "http://h/d/up.html"},
    {"http://h/d/gallery.php?page=1", "?page=2", "http://h/d/gallery.php?page=2"},
    {"http://h/d/p.html", "pics\\big.jpg", "http://h/d/pics/big.jpg"},
    {"http://h/d/p.html", "/", "http://h/"},
    {"https://h/d/p.html", "a.jpg", "https://h/d/a.jpg"},
    {"ftp://h/d/f.txt", "a.jpg", "ftp://h/d/a.jpg"},
    {"http://h:8080/d/", "a.jpg", "http://h:8080/d/a.jpg"},
    {"HTTP://H/d/p.html", "a.jpg", "http://h/d/a.jpg"},
    {"http://[::1]:81/p.html", "a.html", "http://[::1]:81/a.html"},
    {"http://user:pw@h/d/p.html", "a.jpg", "http://user:pw@h/d/a.jpg"},
    // A query slash is no directory.
    {"http://h/dir/p.cgi?u=/x/y", "z.html", "http://h/dir/z.html"},
    // Absolute links, also on pages that are no web address, in their one serialization.
    {"http://h/d/p.html", "HTTP://Other:80/x.jpg#top", "http://other/x.jpg"},
    {"file:///tmp/p.html", "http://other/x.jpg", "http://other/x.jpg"},
    {"http://h/d/p.html", "//cdn.example/x.jpg", "http://cdn.example/x.jpg"},
    {"http://h/d/p.html", "my photo.jpg", "http://h/d/my%20photo.jpg"},
    // Other schemes, relative links on pages that are no web address, and refused addresses: no result.
    {"http://h/d/p.html", "mailto:me@h", nullptr},
    {"http://h/d/p.html", "file:///etc/passwd", nullptr},
    {"http://h/d/p.html", "javascript:go()", nullptr},
    {"http://h/d/p.html", "news:comp.lang", nullptr},
    {"file:///tmp/p.html", "a.html", nullptr},
    {"about:blank", "a.html", nullptr},
    {"", "a.html", nullptr},
    {"http://h/d/p.html", "http://", nullptr},
    {"http://h/d/p.html", "http://256.1.1.1/", nullptr},
};
} // namespace

TEST(PageParser, ResolvesLinksAsBrowsersDo)
{
    for (const ResolveCase& c : kResolveCases)
    {
        SCOPED_TRACE(std::string(c.pageUrl) + " + " + c.link);
        PageParser parser;
        parser.pageUrl = c.pageUrl;
        const char* result = parser.MakeAbsoluteUrl(c.link);
        if (c.expected == nullptr)
        {
            EXPECT_EQ(result, nullptr) << result;
            continue;
        }
        ASSERT_NE(result, nullptr);
        // Pointer equality: on success the answer must be the parser's own combined buffer, not
        // some other string with the same text.
        EXPECT_EQ(result, parser.combined.c_str());
        EXPECT_STREQ(result, c.expected);
    }
}

// The limit holds for the address as it is asked for: a link that grows when encoded may no longer fit.
TEST(PageParser, ResultIsAtMostTheLongestAddress)
{
    PageParser parser;
    parser.pageUrl = "http://h/p.html";
    const std::string prefix = "http://h/";
    const std::string fits(kLongestAddress - prefix.size(), 'a');
    // Each link joins to exactly kLongestAddress bytes. The bare and rooted forms add the 9-byte
    // prefix, and the absolute form already has it. "x y" plus fits minus five is the limit minus
    // 11, grows by two when the space becomes %20, and the prefix brings it to the limit.
    for (const std::string& link : {fits, prefix + fits, "x y" + fits.substr(5), "/" + fits})
    {
        SCOPED_TRACE(link.size());
        const char* result = parser.MakeAbsoluteUrl(link);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(std::string(result).size(), kLongestAddress);
    }
    // One byte more in each link tips it over. "x y" plus fits minus four joins to the limit minus
    // one before encoding, and the two extra bytes of %20 make it one over, so it is refused.
    for (const std::string& link : {fits + "a", prefix + fits + "a", "x y" + fits.substr(4), "/" + fits + "a"})
    {
        SCOPED_TRACE(link.size());
        EXPECT_EQ(parser.MakeAbsoluteUrl(link), nullptr);
    }
}

TEST(PageParser, FollowsAChangeOfPage)
{
    // One parser is reused while pageUrl changes. The base is taken from pageUrl on each call, so
    // a page with a mailto scheme gives no result even for a link that resolved before.
    PageParser parser;
    parser.pageUrl = "http://one/a/p.html";
    ASSERT_NE(parser.MakeAbsoluteUrl("x.jpg"), nullptr);
    EXPECT_EQ(parser.combined, "http://one/a/x.jpg");
    parser.pageUrl = "http://two/b/p.html";
    ASSERT_NE(parser.MakeAbsoluteUrl("x.jpg"), nullptr);
    EXPECT_EQ(parser.combined, "http://two/b/x.jpg");
    parser.pageUrl = "mailto:x@y";
    EXPECT_EQ(parser.MakeAbsoluteUrl("x.jpg"), nullptr);
}

// Plain links are joined to the page as written; whatever the link, the result must be the one the
// address parser gives for it.
TEST(PageParser, JoinedLinksAreTheParsersAddresses)
{
    // Pieces chosen to stress joining: plain and encoded dot segments, query and fragment marks, a
    // lone percent, backslash, space, tab, quotes and other bytes that need encoding, a non-ASCII
    // byte pair, and a double slash that can start a host.
    const std::string alphabet[] = {"a", "B", "7",  "/",  ".", "..", "./", "../", "?", "#",        "%2e", "%", ":",
                                    "=", "&", "-",  "_",  "~", "!",  "'",  "(",   "*", "+",        ",",   ";", "@",
                                    "$", " ", "\\", "\"", "<", "{",  "|",  "^",   "[", "\xC3\xA9", "//",  "\t"};
    // The pages vary in credentials, an upper-case host, a port, an IPv6 literal, ftp, a slash
    // inside the query and a host with no path.
    const char* const pages[] = {"http://h/d/p.html", "https://u:p@H.example:8443/a/b/", "http://[::1]/x",
                                 "ftp://f/pub/",      "http://h/p.cgi?u=/x/y",           "http://h"};
    // With a fixed seed, the 3000 links per page are the same on every run, so a failure
    // reproduces.
    std::mt19937 random(11);
    for (const char* page : pages)
    {
        PageParser parser;
        parser.pageUrl = page;
        const std::optional<WebUrl> base = WebUrl::Parse(page);
        ASSERT_TRUE(base);
        for (int i = 0; i < 3000; ++i)
        {
            std::string link;
            // Each link is one to eight pieces long.
            const auto length = 1 + random() % 8;
            for (unsigned j = 0; j < length; ++j)
                link += alphabet[random() % std::size(alphabet)];
            const std::optional<WebUrl> expected = WebUrl::Parse(link, &*base);
            // Only http, https and ftp results count. For any other scheme, or when parsing fails,
            // MakeAbsoluteUrl must answer nullptr.
            const bool web =
                expected && (expected->scheme == "http" || expected->scheme == "https" || expected->scheme == "ftp");
            const char* result = parser.MakeAbsoluteUrl(link);
            SCOPED_TRACE(std::string(page) + " + " + link);
            // For a web result, the text must match Href(), the parser's serialization of the same
            // join.
            if (!web)
                EXPECT_EQ(result, nullptr);
            else
                EXPECT_STREQ(result, expected->Href().c_str());
        }
    }
}
