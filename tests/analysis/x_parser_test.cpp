/*
 * Tests CXParser::MakeAbsoluteUrl, which joins a link onto the directory of parser.pageUrl and
 * writes the result into the parser's combined buffer, returning that buffer or nullptr. A table
 * fixes the exact forms: the base carries the host and an explicit port but no credentials,
 * absolute links come back as written, and other schemes or non-network pages give no result.
 * Further tests pin down baseUrl, the 1024-byte limit and a change of page, and a seeded random
 * run compares thousands of relative links against libcurl joining the same base through
 * UrlHandle.
 */
#include <cctype>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "analysis/x_parser.h"
#include "platform/url_handle.h"

namespace
{
// One table row: the page, the link as found, and the exact text expected back.
struct ResolveCase
{
    const char* pageUrl;
    const char* link;
    const char* expected; // nullptr: no result
};

// Relative links are joined onto the page's directory, rebuilt with its host and an explicit port.
const ResolveCase kResolveCases[] = {
    // The port is always written into the base, also when it is the scheme's default.
    {"http://h/d/p.html", "Next.html", "http://h:80/d/Next.html"},
    {"http://h/d/p.html", " Next.html ", "http://h:80/d/Next.html"},
    {"http://h/d/p.html", "/x.gif", "http://h:80/x.gif"},
    {"http://h/d/e/p.html", "../up.html", "http://h:80/d/up.html"},
    {"http://h/d/p.html", "?page=2", "http://h:80/d/?page=2"},
    {"https://h/d/p.html", "a.jpg", "https://h:443/d/a.jpg"},
    {"ftp://h/d/f.txt", "a.jpg", "ftp://h:21/d/a.jpg"},
    {"http://h:8080/d/", "a.jpg", "http://h:8080/d/a.jpg"},
    {"HTTP://h/d/p.html", "a.jpg", "http://h:80/d/a.jpg"},
    {"http://h", "a.html", "http://h:80/a.html"},
    {"http://[::1]:81/p.html", "a.html", "http://[::1]:81/a.html"},
    // The page's user and password do not reach its links.
    {"http://user:pw@h/d/p.html", "a.jpg", "http://h:80/d/a.jpg"},
    // Absolute links come back in their own form.
    {"http://h/d/p.html", "http://other/x.jpg", "http://other/x.jpg"},
    {"http://h/d/p.html", "https://other:8443/x.jpg?a=b", "https://other:8443/x.jpg?a=b"},
    {"file:///tmp/p.html", "http://other/x.jpg", "http://other/x.jpg"},
    {"http://h/d/p.html", "//cdn.example/x.jpg", "http://cdn.example/x.jpg"},
    {"http://h/d/p.html", "http://o/a b.jpg", "http://o/a b.jpg"},
    // A relative link comes back as libcurl resolves it: spaces and bytes above 127 percent-encoded.
    {"http://h/d/p.html", "my photo.jpg", "http://h:80/d/my%20photo.jpg"},
    // Other schemes, and relative links on pages that are not http, https or ftp, have no result.
    {"http://h/d/p.html", "mailto:me@h", nullptr},
    {"http://h/d/p.html", "file:///etc/passwd", nullptr},
    {"http://h/d/p.html", "javascript:go()", nullptr},
    {"http://h/d/p.html", "news:comp.lang", nullptr},
    {"file:///tmp/p.html", "a.html", nullptr},
    {"about:blank", "a.html", nullptr},
    {"", "a.html", nullptr},
    {"http://h/d/p.html", "http://", nullptr},
};

} // namespace

TEST(CXParser, ResolvesLinksAgainstThePageDirectory)
{
    for (const ResolveCase& c : kResolveCases)
    {
        SCOPED_TRACE(std::string(c.pageUrl) + " + " + c.link);
        // A fresh parser for each case, so no base from an earlier case carries over.
        CXParser parser;
        parser.pageUrl = c.pageUrl;
        // The returned pointer is the parser's own combined buffer, which the next call
        // overwrites.
        const char* result = parser.MakeAbsoluteUrl(c.link);
        if (c.expected == nullptr)
        {
            EXPECT_EQ(result, nullptr) << result;
            continue;
        }
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result, parser.combined);
        EXPECT_STREQ(result, c.expected);
    }
}

TEST(CXParser, BaseIsTheDirectoryEvenWhenTheQueryHoldsASlash)
{
    CXParser parser;
    parser.pageUrl = "http://h/dir/p.cgi?u=/x/y";
    ASSERT_NE(parser.MakeAbsoluteUrl("z.html"), nullptr);
    // The base is the page URL cut after its last slash with the port inserted; here that slash
    // sits inside the query, so the base keeps ?u=/x/.
    EXPECT_EQ(parser.baseUrl, "http://h:80/dir/p.cgi?u=/x/");

    ASSERT_NE(parser.MakeAbsoluteUrl("https://o/a/b.html"), nullptr);
    // An absolute link replaces the base with its own directory, with the scheme's default port
    // written in.
    EXPECT_EQ(parser.baseUrl, "https://o:443/a/");
}

TEST(CXParser, ResultMustFitTheBufferWithItsTerminator)
{
    CXParser parser;
    parser.pageUrl = "http://h/p.html";
    const std::string prefix = "http://h:80/";
    // The result plus its terminator must fit in 1024 bytes: 12 prefix bytes plus 1011 'a's makes
    // 1023 characters, which fits.
    const std::string fits(1023 - prefix.size(), 'a');
    const char* result = parser.MakeAbsoluteUrl(fits);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(result), prefix + fits);

    // One more byte makes 1024 characters with no room for the terminator, so there is no result;
    // an absolute link of over 2000 bytes fails the same way.
    EXPECT_EQ(parser.MakeAbsoluteUrl(fits + "a"), nullptr);
    EXPECT_EQ(parser.MakeAbsoluteUrl("http://h/" + std::string(2000, 'b')), nullptr);
}

TEST(CXParser, FollowsAChangeOfPage)
{
    CXParser parser;
    parser.pageUrl = "http://one/a/p.html";
    // The base follows pageUrl on every call, and a page with another scheme gives no result.
    ASSERT_NE(parser.MakeAbsoluteUrl("x.jpg"), nullptr);
    EXPECT_STREQ(parser.combined, "http://one:80/a/x.jpg");
    parser.pageUrl = "http://two/b/p.html";
    ASSERT_NE(parser.MakeAbsoluteUrl("x.jpg"), nullptr);
    EXPECT_STREQ(parser.combined, "http://two:80/b/x.jpg");
    parser.pageUrl = "mailto:x@y";
    EXPECT_EQ(parser.MakeAbsoluteUrl("x.jpg"), nullptr);
}

namespace
{
// libcurl's own resolution of a link against a directory URL, as the reference for the joined form.
const char* CurlJoin(const std::string& directory, const std::string& link, std::string& result)
{
    // Returns a pointer into result, or nullptr when libcurl gives nothing or the URL would not
    // fit a 1024-byte buffer with its terminator, the same limit the parser keeps.
    const std::optional<UrlHandle> base = UrlHandle::Parse(directory);
    const std::optional<UrlHandle> joined = base ? base->Resolve(link) : std::nullopt;
    result = joined ? joined->Get(UrlHandle::Part::Url).value_or("") : "";
    return !result.empty() && result.size() < 1024 ? result.c_str() : nullptr;
}

// True when the link begins with a scheme: a letter, then only letters, digits, +, . or - up to
// the first colon.
bool StartsWithScheme(const std::string& link)
{
    const auto colon = link.find(':');
    return colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(link[0])) &&
           link.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == colon;
}
} // namespace

TEST(CXParser, RelativeLinksResolveAsLibcurlResolvesThem)
{
    // The tokens include dot segments, query and fragment marks, bare and encoded percent signs,
    // reserved and unsafe characters, a non-ASCII byte pair and a double slash, so random links
    // reach the cases libcurl normalises.
    const std::string alphabet[] = {"a", "B", "7",  "/",  ".", "..", "./", "../", "?", "#",        "%41", "%", ":",
                                    "=", "&", "-",  "_",  "~", "!",  "'",  "(",   "*", "+",        ",",   ";", "@",
                                    "$", " ", "\\", "\"", "<", "{",  "|",  "^",   "[", "\xC3\xA9", "//"};
    const char* const pages[] = {"http://h/d/p.html", "https://H.example:8443/a/b/", "http://[::1]/x", "ftp://f/pub/",
                                 "http://h/p.cgi?u=/x/y"};
    // A fixed seed makes every run draw the same links, so a failure repeats.
    std::mt19937 random(11);
    std::string expected;
    for (const char* page : pages)
    {
        CXParser parser;
        parser.pageUrl = page;
        for (int i = 0; i < 3000; ++i)
        {
            std::string link;
            const auto length = 1 + random() % 8;
            for (unsigned j = 0; j < length; ++j)
                link += alphabet[random() % std::size(alphabet)];
            // These are skipped because the parser trims edge spaces and keeps scheme links in
            // their own form, so libcurl's join is no reference for them.
            if (link.front() == ' ' || link.back() == ' ' || StartsWithScheme(link))
                continue;
            const char* result = parser.MakeAbsoluteUrl(link);
            // The reference joins onto parser.baseUrl, the base this call has just computed;
            // expected owns the string that reference points into.
            const char* reference = CurlJoin(parser.baseUrl, link, expected);
            SCOPED_TRACE(std::string(page) + " + " + link);
            if (reference == nullptr)
                EXPECT_EQ(result, nullptr);
            else
                EXPECT_STREQ(result, reference);
        }
    }
}
