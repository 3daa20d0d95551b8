#include <gtest/gtest.h>

#include "analysis/scriptbox_protocol.h"

namespace
{
TEST(ScriptboxProtocol, AnswerSurvivesTheRoundTrip)
{
    ScriptboxAnswer answer;
    answer.flags = kScriptboxBudgetExceeded;
    answer.entries = {{"A", "next.html", "", "a=1&b=2"}, {"IMG", "p.jpg", "Picture", ""}, {"", "", "", ""}};
    const std::string frame = EncodeScriptboxAnswer(answer);
    const auto length = DecodeScriptboxAnswerHeader(frame.substr(0, kScriptboxAnswerHeaderSize));
    ASSERT_TRUE(length.has_value());
    ASSERT_EQ(*length, frame.size() - kScriptboxAnswerHeaderSize);
    const auto decoded = DecodeScriptboxAnswerPayload(frame.substr(kScriptboxAnswerHeaderSize));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->flags, answer.flags);
    EXPECT_EQ(decoded->entries, answer.entries);
}

TEST(ScriptboxProtocol, RequestHeaderCarriesBudgetAndLength)
{
    const std::string frame = EncodeScriptboxRequest("<script></script>", 3000);
    const auto header = DecodeScriptboxRequestHeader(frame.substr(0, kScriptboxRequestHeaderSize));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->budgetMs, 3000u);
    EXPECT_EQ(header->documentLength, 17u);
    EXPECT_EQ(DecodeScriptboxHello(EncodeScriptboxHello(0)), 0u);
    EXPECT_EQ(DecodeScriptboxHello(EncodeScriptboxHello(kScriptboxUnfiltered)), std::uint32_t{kScriptboxUnfiltered});
}

std::string Number(std::uint32_t value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    return bytes;
}

TEST(ScriptboxProtocol, RefusesMalformedFrames)
{
    EXPECT_FALSE(DecodeScriptboxHello("FRS1" + Number(1) + Number(0)));
    EXPECT_FALSE(DecodeScriptboxHello("XRS1" + Number(2) + Number(0)));
    EXPECT_FALSE(DecodeScriptboxHello("FRS1" + Number(2)));
    EXPECT_FALSE(DecodeScriptboxRequestHeader("FRS1" + Number(10) + Number(kScriptboxMaxDocument + 1)));
    EXPECT_FALSE(DecodeScriptboxRequestHeader("garbage that is long"));
    EXPECT_FALSE(DecodeScriptboxAnswerHeader("FRS1" + Number(kScriptboxMaxAnswerPayload + 1)));
    EXPECT_FALSE(DecodeScriptboxAnswerHeader("FRS" + Number(1)));

    const std::string oneEntry = Number(0) + Number(1) + Number(1) + "A" + Number(1) + "u" + Number(0) + Number(0);
    ASSERT_TRUE(DecodeScriptboxAnswerPayload(oneEntry));
    const std::string malformed[] = {
        oneEntry.substr(0, oneEntry.size() - 1),    // cut short
        oneEntry + "x",                             // trailing bytes
        Number(0) + Number(2) + oneEntry.substr(8), // more entries announced than present
        Number(0) + Number(0xFFFFFFFF),             // a count no payload could hold
        Number(0) + Number(1) + Number(0xFFFFFF00), // a length past the end
        Number(0),                                  // no count
    };
    for (const auto& payload : malformed)
        EXPECT_FALSE(DecodeScriptboxAnswerPayload(payload)) << payload.size();
}
} // namespace
