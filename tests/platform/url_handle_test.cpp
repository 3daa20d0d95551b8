#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/url_handle.h"

using Part = UrlHandle::Part;

TEST(UrlHandle, GivesEachPartWithTheDefaultPortWhenNoneIsWritten)
{
    const std::optional<UrlHandle> url = UrlHandle::Parse("http://ann:secret@Example.org/a b/c.html?x=1#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->Get(Part::Scheme), "http");
    EXPECT_EQ(url->Get(Part::User), "ann");
    EXPECT_EQ(url->Get(Part::Password), "secret");
    EXPECT_EQ(url->Get(Part::Host), "Example.org");
    EXPECT_EQ(url->Get(Part::Port), "80");
    EXPECT_EQ(url->Get(Part::Path), "/a b/c.html");
    EXPECT_EQ(url->Get(Part::EncodedPath), "/a%20b/c.html");
    EXPECT_EQ(url->Get(Part::Query), "x=1");
    EXPECT_EQ(UrlHandle::Parse("https://h:8443/")->Get(Part::Port), "8443");
}

TEST(UrlHandle, MissingPartsAreNothingNotEmptyText)
{
    const std::optional<UrlHandle> url = UrlHandle::Parse("ftp://host/file");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->Get(Part::User), std::nullopt);
    EXPECT_EQ(url->Get(Part::Query), std::nullopt);
}

TEST(UrlHandle, RefusesWhatIsNoAbsoluteUrl)
{
    for (const std::string& text : {std::string("relative/page.html"), std::string("http://"), std::string(""),
                                    std::string("http://host/a\0b", 15)})
        EXPECT_FALSE(UrlHandle::Parse(text)) << text;
}

TEST(UrlHandle, ResolvesReferencesAgainstItselfWithoutChangingItself)
{
    const std::optional<UrlHandle> base = UrlHandle::Parse("http://host/dir/page.html?q=1");
    ASSERT_TRUE(base);
    struct Case
    {
        const char* reference;
        const char* resolved;
    };
    for (const Case& c : {Case{"other.html", "http://host/dir/other.html"}, Case{"../up.html", "http://host/up.html"},
                          Case{"/root.html", "http://host/root.html"}, Case{"?q=2", "http://host/dir/page.html?q=2"},
                          Case{"https://else/x", "https://else/x"}})
    {
        const std::optional<UrlHandle> resolved = base->Resolve(c.reference);
        ASSERT_TRUE(resolved) << c.reference;
        EXPECT_EQ(resolved->Get(Part::Url), c.resolved) << c.reference;
    }
    EXPECT_EQ(base->Get(Part::Url), "http://host/dir/page.html?q=1");
    EXPECT_FALSE(base->Resolve(std::string("a\0b", 3)));
}
