#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/user_text.h"

using namespace fotorake;

namespace
{
// Values as a run puts them in: addresses with the texts' own punctuation, a "%2" of a URL's query, and
// an empty one.
const std::vector<std::string> kValues{"http://a.test/x%20y?q=1,2%2", "<b>), it's", ""};

std::string Filled(std::string_view pattern)
{
    return UserText(pattern, {kValues[0], kValues[1], kValues[2]});
}
} // namespace

TEST(UserText, EveryMessageIsTracedBackToItsPatternAndValues)
{
    for (const std::string_view pattern : UserTextPatterns())
    {
        const std::string message = Filled(pattern);
        const auto match = MatchUserText(message);
        ASSERT_TRUE(match.has_value()) << message;
        EXPECT_EQ(match->pattern, pattern) << message;
        EXPECT_EQ(UserText(match->pattern, {match->values.empty() ? "" : match->values[0],
                                            match->values.size() > 1 ? match->values[1] : "",
                                            match->values.size() > 2 ? match->values[2] : ""}),
                  message);
    }
}

TEST(UserText, FillsEachPlaceholderOnceAndLeavesOtherPercentSignsAlone)
{
    EXPECT_EQ(UserText(user_text::kCrawlDelayCapped, {"a.test", "%3", "5"}),
              "robots.txt of a.test asks for a Crawl-delay of %3 s; 5 s is kept.");
    EXPECT_EQ(UserText("100% of %1, %9", {"x"}), "100% of x, %9");
}

TEST(UserText, AMessageGivesBackItsValuesAndOtherTextsHaveNoPattern)
{
    const auto paused = MatchUserText("Download Paused, but the paused state could not be saved: No space left.");
    ASSERT_TRUE(paused.has_value());
    EXPECT_EQ(paused->pattern, user_text::kPausedUnsaved);
    EXPECT_EQ(paused->values, std::vector<std::string>{"No space left"});

    for (const std::string_view text : {"", "Download Paused", "Checked 3 items.", "Connect to"})
        EXPECT_FALSE(MatchUserText(text).has_value()) << text;
}

TEST(UserText, PatternsAreDistinctAndWrittenWithSpacesAfterPunctuation)
{
    const auto patterns = UserTextPatterns();
    for (std::size_t i = 0; i < patterns.size(); ++i)
    {
        for (std::size_t j = i + 1; j < patterns.size(); ++j)
            EXPECT_NE(patterns[i], patterns[j]);
        // "Sorry,memory low." and "failed.Can't": a comma or full stop followed by a letter.
        const std::string_view text = patterns[i];
        for (std::size_t at = 0; at + 1 < text.size(); ++at)
        {
            const bool glued =
                (text[at] == ',' || text[at] == '.') && std::isalpha(static_cast<unsigned char>(text[at + 1]));
            EXPECT_FALSE(glued && !text.starts_with("robots.txt")) << text;
        }
    }
}
