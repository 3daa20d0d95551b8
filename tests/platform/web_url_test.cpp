/*
 * Tests WebUrl parsing against a table of browser rules: each row is parsed alone or against a
 * parsed base page, and then either its serialization (Href) must equal the expected text or the
 * parse must be refused. ParseAgainst is shared by the table test and the stability test, so both
 * judge exactly the same results. The stability test parses every accepted row's Href again with
 * no base and requires identical text. A last test reads single fields off one address to check
 * how they are normalized.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/web_url.h"

using namespace fotorake;

namespace
{
// A null pointer, so AsBrowsersDo tells a refusal row by pointer identity; every expected text is
// a non-null literal, so any row with a text expects acceptance.
constexpr const char* kRefused = nullptr;

// One table row: `what` is printed with every failure, so a failing row is found by its
// description rather than its index.
struct ResolveCase
{
    const char* what;
    // Because an empty base means "no base", no row can resolve against an empty base string.
    std::string base; // empty: the input stands alone
    std::string input;
    const char* href; // kRefused when a browser refuses the address
};

// Returns nullopt when the input is refused, and also when a non-empty base is refused, after
// recording a failure that names that base.
std::optional<WebUrl> ParseAgainst(const ResolveCase& c)
{
    if (c.base.empty())
        return WebUrl::Parse(c.input);
    const std::optional<WebUrl> base = WebUrl::Parse(c.base);
    EXPECT_TRUE(base) << c.base;
    // The base is parsed anew for each row, so no row depends on another.
    return base ? WebUrl::Parse(c.input, &*base) : std::nullopt;
}

// The page has a directory, a file and a query, so rows can show which parts a reference keeps:
// "?page=2" keeps /gallery/page.php, while "b.jpg" replaces the last segment and drops the query.
const char* const kPage = "http://example.org/gallery/page.php?page=1";

// Built from the rules browsers follow; each line names the rule it holds to.
const ResolveCase kCases[] = {
    // References against a page
    {"query only keeps the page's path", kPage, "?page=2", "http://example.org/gallery/page.php?page=2"},
    {"empty query", kPage, "?", "http://example.org/gallery/page.php?"},
    {"root", kPage, "/", "http://example.org/"},
    {"current directory", kPage, ".", "http://example.org/gallery/"},
    {"parent directory", kPage, "..", "http://example.org/"},
    {"empty reference is the page", kPage, "", "http://example.org/gallery/page.php?page=1"},
    {"fragment only is the page", kPage, "#top", "http://example.org/gallery/page.php?page=1"},
    {"relative path drops the query", kPage, "b.jpg", "http://example.org/gallery/b.jpg"},
    {"scheme-relative", kPage, "//cdn.example.net/a.jpg", "http://cdn.example.net/a.jpg"},
    {"same scheme without slashes is relative", kPage, "http:next.html", "http://example.org/gallery/next.html"},
    {"other special scheme without slashes is absolute", kPage, "https:example.com/x", "https://example.com/x"},
    {"credentials of the page are kept", "http://ann:pw@h/d/p.html", "a.html", "http://ann:pw@h/d/a.html"},
    {"a slash path takes the page's credentials", "http://ann:pw@h/d/p.html", "/a", "http://ann:pw@h/a"},
    // Backslashes in special addresses
    {"backslash is a slash", kPage, "pics\\big.jpg", "http://example.org/gallery/pics/big.jpg"},
    {"leading backslash is the root", kPage, "\\pics\\a.jpg", "http://example.org/pics/a.jpg"},
    {"two backslashes are a network path", kPage, "\\\\host\\x", "http://host/x"},
    {"backslash in an absolute address", "", "http:\\\\h\\a\\b", "http://h/a/b"},
    {"backslash stays in a query", "", "http://h/p?a\\b", "http://h/p?a\\b"},
    {"backslash stays in a path of another scheme", "", "foo://h/a\\b", "foo://h/a\\b"},
    // White space
    {"tab and newlines anywhere are dropped", kPage, "pi\tc\r\ns.jpg", "http://example.org/gallery/pics.jpg"},
    {"newline in the port", "", "http://f:\n/c", "http://f/c"},
    {"leading and trailing controls and spaces", "", " \x01http://h/a\x1f ", "http://h/a"},
    {"inner spaces are encoded", "", "http://f:21/ b ? d # e", "http://f:21/%20b%20?%20d%20"},
    // Hosts
    {"host case", "", "http://ExAmPlE.CoM/", "http://example.com/"},
    {"empty path is the root", "", "http://example.com", "http://example.com/"},
    {"percent-encoded host", "", "http://ex%41mple.com/", "http://example.com/"},
    {"international host", "", "http://\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xbd\xa0\xe5\xa5\xbd/", "http://xn--6qqa088eba/"},
    {"fullwidth letters", "", "http://\xef\xbc\xa7\xef\xbd\x8f.com/", "http://go.com/"},
    {"ideographic full stop", "",
     "http://a\xe3\x80\x82"
     "com/",
     "http://a.com/"},
    {"punycode kept", "", "http://xn--6qqa088eba/", "http://xn--6qqa088eba/"},
    {"broken punycode", "", "http://xn--/", kRefused},
    {"space in the host", "", "http://a b/", kRefused},
    {"percent sign decoded to a refused byte", "", "http://%25/", kRefused},
    {"control character in the host", "",
     "http://a\x01"
     "b/",
     kRefused},
    {"host missing", "", "http:///x", "http://x/"},
    {"only slashes", "", "http://", kRefused},
    {"empty host before credentials end", "", "http://u@/", kRefused},
    {"empty user part", "", "http://@h/", "http://h/"},
    // IPv4 spellings
    {"dotted decimal", "", "http://192.168.0.1/", "http://192.168.0.1/"},
    {"trailing dot and a wide last number", "", "http://192.168.257.", "http://192.168.1.1/"},
    {"hexadecimal and octal", "", "http://0x7f.0.0.01/", "http://127.0.0.1/"},
    {"one number", "", "http://4294967295/", "http://255.255.255.255/"},
    {"one number too large", "", "http://4294967296/", kRefused},
    {"a part past 255", "", "http://256.256.256.256/", kRefused},
    {"five parts", "", "http://1.2.3.4.5/", kRefused},
    {"a name ending in a bad number", "", "http://foo.09/", kRefused},
    {"a name ending in letters is a name", "", "http://1.2.3.foo/", "http://1.2.3.foo/"},
    // IPv6
    {"compressed", "", "http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
    {"longest zero run, upper case", "", "http://[1:0:0:2:0:0:0:ABCD]/", "http://[1:0:0:2::abcd]/"},
    {"single zero piece is not compressed", "", "http://[1:0:2:3:4:5:6:7]/", "http://[1:0:2:3:4:5:6:7]/"},
    {"IPv4 inside", "", "http://[::ffff:192.0.2.1]/", "http://[::ffff:c000:201]/"},
    {"two compressions", "", "http://[1::2::3]/", kRefused},
    {"unclosed bracket", "", "http://[::1/", kRefused},
    {"nine pieces", "", "http://[1:2:3:4:5:6:7:8:9]/", kRefused},
    // Ports
    {"default port left out", "", "http://h:80/", "http://h/"},
    {"default port with leading zeros", "", "https://h:0443/", "https://h/"},
    {"other port kept", "", "http://h:8080/", "http://h:8080/"},
    {"empty port", "", "http://h:/x", "http://h/x"},
    {"port past 65535", "", "http://h:65536/", kRefused},
    {"port with a letter", "", "http://h:8a/", kRefused},
    // Percent-encoding
    {"raw UTF-8 is encoded in upper case", "", "http://h/\xe4\xb8\xad", "http://h/%E4%B8%AD"},
    {"escapes are kept as written", "", "http://h/%e4%b8%ad", "http://h/%e4%b8%ad"},
    {"path set", "", "http://h/a\"<>`{}^b", "http://h/a%22%3C%3E%60%7B%7D%5Eb"},
    {"query set of special schemes", "", "http://h/?a'\"<>`", "http://h/?a%27%22%3C%3E`"},
    {"query of other schemes keeps the apostrophe", "", "foo://h/?a'", "foo://h/?a'"},
    // Credentials
    {"user and password encoded", "", "http://us er:pa:ss@h/", "http://us%20er:pa%3Ass@h/"},
    {"a second at-sign belongs to the credentials", "", "http://a@b@h/", "http://a%40b@h/"},
    {"empty password left out", "", "http://ann:@h/", "http://ann@h/"},
    // Dot segments
    {"dot segments", "", "http://h/a/./b/../c", "http://h/a/c"},
    {"encoded dot segments", "", "http://h/a/%2e/b/%2E%2e/c", "http://h/a/c"},
    {"above the root", "", "http://h/../../x", "http://h/x"},
    {"trailing double dot keeps a slash", "", "http://h/a/b/..", "http://h/a/"},
    {"dots inside a name are no segment", "", "http://h/a/..b/.c", "http://h/a/..b/.c"},
    // Empty segments stay
    {"double slash in the path", "", "http://host//folder/x", "http://host//folder/x"},
    {"double slash after a dot segment", "", "http://h/a/..//x", "http://h//x"},
    // Other schemes
    {"mailto", "", "mailto:ann@example.org", "mailto:ann@example.org"},
    {"javascript against a page", kPage, "javascript:go(1)", "javascript:go(1)"},
    {"ftp default port", "", "ftp://h:21/x", "ftp://h/x"},
    {"file drive letter", "", "file:///C|/x", "file:///C:/x"},
    {"file localhost", "", "file://localhost/x", "file:///x"},
    // No base
    {"relative without a page", "", "a.html", kRefused},
    {"relative against an address without hierarchy", "mailto:a@b", "x", kRefused},
};

// Empty: the fixture exists only so TEST_P can read each row through GetParam.
class WebUrlResolves : public testing::TestWithParam<ResolveCase>
{
};
} // namespace

TEST_P(WebUrlResolves, AsBrowsersDo)
{
    const ResolveCase& c = GetParam();
    const std::optional<WebUrl> url = ParseAgainst(c);
    // For a refusal row, whatever the parser accepted is printed too, so a failure shows the text
    // it produced.
    if (c.href == kRefused)
        EXPECT_FALSE(url) << c.what << ": " << (url ? url->Href() : "");
    else
    {
        // ASSERT rather than EXPECT, so url-> below is never reached on an empty result.
        ASSERT_TRUE(url) << c.what;
        EXPECT_EQ(url->Href(), c.href) << c.what;
    }
}

// One test instance per row of kCases; gtest names each one Table/WebUrlResolves.AsBrowsersDo/
// followed by the row's index.
INSTANTIATE_TEST_SUITE_P(Table, WebUrlResolves, testing::ValuesIn(kCases));

TEST(WebUrl, SerializationIsStable)
{
    // Reading an address's serialization again gives the same text: stored links keep their identity.
    for (const ResolveCase& c : kCases)
    {
        // Rows are reused so that every accepted shape, resolved ones included, is checked for
        // being stable.
        const std::optional<WebUrl> url = ParseAgainst(c);
        if (!url)
            continue;
        const std::optional<WebUrl> again = WebUrl::Parse(url->Href());
        ASSERT_TRUE(again) << c.what;
        EXPECT_EQ(again->Href(), url->Href()) << c.what;
    }
}

TEST(WebUrl, GivesItsParts)
{
    // Upper-case scheme and host, credentials, a non-default port, a query and a fragment in one
    // address, so each field's normalization can be seen: scheme and host come out lower-case, the
    // path keeps its case.
    const std::optional<WebUrl> url = WebUrl::Parse("HTTPS://ann:pw@Host:8443/a/b.jpg?x=1#f");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->userName, "ann");
    EXPECT_EQ(url->password, "pw");
    EXPECT_EQ(url->host, "host");
    // 8443 is not https's default, so it is kept as port and EffectivePort returns it unchanged.
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->EffectivePort(), 8443);
    EXPECT_EQ(url->path, "/a/b.jpg");
    EXPECT_EQ(url->query, "x=1");
    EXPECT_EQ(url->fragment, "f");
    // With no port written, EffectivePort falls back to the scheme's default, the same 21 that the
    // "ftp default port" row drops from the serialization.
    EXPECT_EQ(WebUrl::Parse("ftp://h/")->EffectivePort(), 21);
    // With no "//" after "mailto:", the path is opaque and no host is set.
    EXPECT_TRUE(WebUrl::Parse("mailto:a")->opaquePath);
    EXPECT_FALSE(WebUrl::Parse("mailto:a")->host);
}
