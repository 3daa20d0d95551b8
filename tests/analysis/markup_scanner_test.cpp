#include <string>

#include <gtest/gtest.h>

#include "analysis/markup_scanner.h"

using namespace fotorake;

namespace
{
constexpr ByteSet kGreaterThan(">");
constexpr ByteSet kLessThan("<");
constexpr ByteSet kDoubleQuote("\"");

struct FindCase
{
    const char* text;
    const ByteSet* set;
    int start;
    bool found;
    int pos; // where a hit stands
};

const FindCase kFindCases[] = {
    {"ab>c", &kGreaterThan, 0, true, 2},
    // Quotes delimit nothing: the quote is stepped over and the byte after it is tested.
    {"a\">\"x", &kGreaterThan, 0, true, 2},
    {"<a title=\"x>y\">", &kGreaterThan, 1, true, 11},
    // "/*" passes to the '*' of the next "*/"; a missing "*/" passes to the last byte, which is tested.
    {"/* > */>", &kGreaterThan, 0, true, 7},
    {"/* no close >", &kGreaterThan, 0, true, 12},
    {"/* no close", &kGreaterThan, 0, false, 0},
    // "<!-" passes to the first '-' of the next "->", whose '>' is then found like any other byte.
    {"<!-- > -->x>", &kGreaterThan, 0, true, 9},
    {"<!-- <a> -->", &kLessThan, 0, false, 0},
    {"x<!-- <a> --><b>", &kLessThan, 0, true, 13},
    // With a quote in the set, quotes are found rather than stepped over.
    {"a=\"b\"", &kDoubleQuote, 0, true, 2},
    {"abc", &kGreaterThan, 0, false, 0},
    {"", &kGreaterThan, 0, false, 0},
};
} // namespace

TEST(MarkupScanner, FindCharPassesCommentsAndStepsOverQuotes)
{
    for (const FindCase& c : kFindCases)
    {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        int pos = c.start;
        const bool found = FindChar(*c.set, text.data(), pos, static_cast<int>(text.size()));
        EXPECT_EQ(found, c.found);
        if (c.found)
            EXPECT_EQ(pos, c.pos);
        else
            EXPECT_GE(pos, static_cast<int>(text.size()));
    }
}

TEST(MarkupScanner, FindCharNeverReadsPastTheGivenEnd)
{
    // The bytes after `end` would end the comment and hold the target; they must not be looked at.
    const std::string text = "/*ab*/>";
    int pos = 0;
    EXPECT_FALSE(FindChar(kGreaterThan, text.data(), pos, 4));
    pos = 0;
    EXPECT_FALSE(FindChar(kGreaterThan, "<!-x->>", pos, 5));
}

TEST(MarkupScanner, ReadTokenKeepsLeadingSpacesAndMovesPastTheDelimiter)
{
    const std::string text = "  href=x";
    int pos = 0;
    EXPECT_EQ(ReadToken(ByteSet("="), text.data(), pos, static_cast<int>(text.size())), "  href");
    EXPECT_EQ(pos, 7);

    pos = 0;
    EXPECT_EQ(ReadToken(ByteSet(";"), text.data(), pos, static_cast<int>(text.size())), "");
    EXPECT_GE(pos, static_cast<int>(text.size()));
}

TEST(MarkupScanner, CopyToWorkStopsAtNulAndAtTheTextLimit)
{
    const std::string withNul("ab\0cd", 5);
    EXPECT_EQ(CopyToWork(withNul.data(), 0, 5), "ab");
    EXPECT_EQ(CopyToWork(withNul.data(), 3, 2), "cd");
    EXPECT_EQ(CopyToWork(withNul.data(), 1, 0), "");
    EXPECT_EQ(CopyToWork(withNul.data(), 1, -3), "");

    const std::string big(kMaxCopiedText + 100, 'x');
    EXPECT_EQ(CopyToWork(big.data(), 0, static_cast<int>(big.size())).size(), std::size_t{kMaxCopiedText});
}

TEST(MarkupScanner, NormaliseAttributeTurnsDoubleQuotesOnlyAndTrims)
{
    struct Case
    {
        const char* text;
        bool lower;
        const char* expected;
    };
    const Case cases[] = {
        {" \"SRC ", true, "src"},
        {"\"Photo.JPG\"", false, "Photo.JPG"},
        {"' alt", true, "' alt"},
        {"\t\r\n value \v\f", false, "value"},
        {"\xC3\x84"
         "Bc",
         true,
         "\xC3\x84"
         "bc"},
    };
    std::string normalised = "previous content";
    for (const Case& c : cases)
    {
        NormaliseAttribute(c.text, c.lower, normalised);
        EXPECT_EQ(normalised, c.expected) << c.text;
    }
}
