/*
 * Checks the framing between the pool and a script helper: the hello, the request, the answer, and
 * the fetch requests and fetch answers. Each frame is a fixed-size header followed by a payload,
 * with numbers written as four little-endian bytes and strings prefixed by their length; decoders
 * return an empty optional for any frame they refuse. Round trips show that encoders and decoders
 * agree, and hand-built frames show which caps, tags, counts and lengths the decoders enforce.
 */
#include <gtest/gtest.h>

#include "analysis/scriptbox_protocol.h"

using namespace fotorake;

namespace
{
TEST(ScriptboxProtocol, AnswerSurvivesTheRoundTrip)
{
    ScriptboxAnswer answer;
    answer.flags = kScriptboxBudgetExceeded;
    // The entries include one whose last field is true and one with every string empty, so each
    // field kind makes the trip.
    answer.entries = {{"A", "next.html", "", "a=1&b=2"}, {"IMG", "p.jpg", "Picture", "", true}, {"", "", "", ""}};
    const std::string frame = EncodeScriptboxAnswer(answer);
    // The header alone yields the payload length, which must equal the bytes that follow it.
    const auto length = DecodeScriptboxAnswerHeader(frame.substr(0, kScriptboxAnswerHeaderSize));
    ASSERT_TRUE(length.has_value());
    ASSERT_EQ(*length, frame.size() - kScriptboxAnswerHeaderSize);
    const auto decoded = DecodeScriptboxAnswerPayload(frame.substr(kScriptboxAnswerHeaderSize));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->flags, answer.flags);
    EXPECT_EQ(decoded->entries, answer.entries);
}

TEST(ScriptboxProtocol, RequestCarriesBudgetLimitsMarkupAndDocument)
{
    // The arguments are the document, the budget in milliseconds, the fetch limit, the scroll
    // rounds and the markup, as the header fields read back below show.
    const std::string frame = EncodeScriptboxRequest("<script></script>", 3000, 32, 10, "<p id=x>");
    const auto header = DecodeScriptboxRequestHeader(frame.substr(0, kScriptboxRequestHeaderSize));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->budgetMs, 3000u);
    EXPECT_EQ(header->maxFetches, 32u);
    EXPECT_EQ(header->scrollRounds, 10u);
    // The payload puts the markup (8 bytes) before the document (17 bytes).
    EXPECT_EQ(header->markupLength, 8u);
    EXPECT_EQ(header->documentLength, 17u);
    EXPECT_EQ(frame.substr(kScriptboxRequestHeaderSize), "<p id=x><script></script>");
    // A page longer than the markup's cap is cut to it.
    const std::string longPage(kScriptboxMaxMarkup + 10, 'p');
    const auto cut = DecodeScriptboxRequestHeader(
        EncodeScriptboxRequest("d", 1, 0, 0, longPage).substr(0, kScriptboxRequestHeaderSize));
    ASSERT_TRUE(cut.has_value());
    // A page of kScriptboxMaxMarkup + 10 bytes is announced as exactly kScriptboxMaxMarkup bytes.
    EXPECT_EQ(cut->markupLength, kScriptboxMaxMarkup);
    // The hello carries one number, read back unchanged for both zero and kScriptboxUnfiltered.
    EXPECT_EQ(DecodeScriptboxHello(EncodeScriptboxHello(0)), 0u);
    EXPECT_EQ(DecodeScriptboxHello(EncodeScriptboxHello(kScriptboxUnfiltered)), std::uint32_t{kScriptboxUnfiltered});
}

// Writes a 32-bit value as four bytes, lowest byte first, so tests can build frames by hand.
std::string Number(std::uint32_t value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    return bytes;
}

TEST(ScriptboxProtocol, RefusesMalformedFrames)
{
    // Refused hellos: one with 2 after the tag, one with 3 but a different tag, and one missing
    // its last word.
    EXPECT_FALSE(DecodeScriptboxHello("FRS1" + Number(2) + Number(0)));
    EXPECT_FALSE(DecodeScriptboxHello("XRS1" + Number(3) + Number(0)));
    EXPECT_FALSE(DecodeScriptboxHello("FRS1" + Number(3)));
    // Markup and document lengths equal to their caps are accepted; one byte over either cap is
    // refused.
    EXPECT_TRUE(DecodeScriptboxRequestHeader("FRS1" + Number(10) + Number(0) + Number(0) + Number(kScriptboxMaxMarkup) +
                                             Number(kScriptboxMaxDocument)));
    EXPECT_FALSE(DecodeScriptboxRequestHeader("FRS1" + Number(10) + Number(0) + Number(0) + Number(0) +
                                              Number(kScriptboxMaxDocument + 1)));
    EXPECT_FALSE(DecodeScriptboxRequestHeader("FRS1" + Number(10) + Number(0) + Number(0) +
                                              Number(kScriptboxMaxMarkup + 1) + Number(0)));
    EXPECT_FALSE(DecodeScriptboxRequestHeader("garbage that is long, very"));
    // An answer header announcing more than kScriptboxMaxAnswerPayload is refused, and so is one
    // whose tag is a byte short.
    EXPECT_FALSE(DecodeScriptboxAnswerHeader("FRS1" + Number(kScriptboxMaxAnswerPayload + 1)));
    EXPECT_FALSE(DecodeScriptboxAnswerHeader("FRS" + Number(1)));

    // Payload layout: flags, entry count, then for the entry four length-prefixed strings ("A",
    // "u", empty, empty) and a closing flag word.
    const std::string oneEntry =
        Number(0) + Number(1) + Number(1) + "A" + Number(1) + "u" + Number(0) + Number(0) + Number(1);
    ASSERT_TRUE(DecodeScriptboxAnswerPayload(oneEntry));
    const std::string malformed[] = {
        oneEntry.substr(0, oneEntry.size() - 1),             // cut short
        oneEntry + "x",                                      // trailing bytes
        Number(0) + Number(2) + oneEntry.substr(8),          // more entries announced than present
        Number(0) + Number(0xFFFFFFFF),                      // a count no payload could hold
        Number(0) + Number(1) + Number(0xFFFFFF00),          // a length past the end
        Number(0),                                           // no count
        oneEntry.substr(0, oneEntry.size() - 4) + Number(2), // a flag that is neither 0 nor 1
    };
    // Every shape must be refused; the payload size in the failure message tells which one slipped
    // through.
    for (const auto& payload : malformed)
        EXPECT_FALSE(DecodeScriptboxAnswerPayload(payload)) << payload.size();
}
TEST(ScriptboxProtocol, FetchFramesSurviveTheRoundTrip)
{
    const std::vector<ScriptboxFetchRequest> requests = {{"GET", "api/p1.json"}, {"HEAD", "https://h/x?q=1"}};
    const std::string asked = EncodeScriptboxFetchRequests(requests);
    // The fetch header is checked against a cap the caller passes; 1 << 20 leaves ample room for
    // two short requests.
    const auto askedLength = DecodeScriptboxFetchHeader(asked.substr(0, kScriptboxFetchHeaderSize), 1 << 20);
    ASSERT_EQ(askedLength, asked.size() - kScriptboxFetchHeaderSize);
    EXPECT_EQ(DecodeScriptboxFetchRequestPayload(asked.substr(kScriptboxFetchHeaderSize)), requests);
    // A fetch frame is not an answer, nor the other way round.
    EXPECT_FALSE(DecodeScriptboxAnswerHeader(asked.substr(0, kScriptboxAnswerHeaderSize)));
    EXPECT_FALSE(DecodeScriptboxFetchHeader(EncodeScriptboxAnswer({}).substr(0, kScriptboxFetchHeaderSize), 1 << 20));

    // The second answer has status 0 and empty fields, so an empty reply must survive the trip as
    // well.
    const std::vector<ScriptboxFetchAnswer> answers = {{200, "application/json", "{\"a\": 1}"}, {0, "", ""}};
    const std::string fetched = EncodeScriptboxFetchAnswers(answers);
    // The cap for a fetch answer payload is derived from how many answers were asked for, here
    // two.
    const std::size_t cap = ScriptboxFetchAnswerPayloadCap(answers.size());
    ASSERT_EQ(DecodeScriptboxFetchHeader(fetched.substr(0, kScriptboxFetchHeaderSize), cap),
              fetched.size() - kScriptboxFetchHeaderSize);
    EXPECT_EQ(DecodeScriptboxFetchAnswerPayload(fetched.substr(kScriptboxFetchHeaderSize)), answers);
}

TEST(ScriptboxProtocol, RefusesMalformedFetchFrames)
{
    // The cap is inclusive: 101 bytes against a cap of 100 is refused, and so is a header missing
    // one byte of its length.
    EXPECT_FALSE(DecodeScriptboxFetchHeader("FRF1" + Number(101), 100));
    EXPECT_FALSE(DecodeScriptboxFetchHeader("FRF1" + Number(1).substr(0, 3), 100));
    // Request layout: count, then for each request a length-prefixed method and a length-prefixed
    // URL.
    const std::string oneRequest = Number(1) + Number(3) + "GET" + Number(1) + "u";
    ASSERT_TRUE(DecodeScriptboxFetchRequestPayload(oneRequest));
    // Answer layout: count, then for each answer a status, a length-prefixed content type (empty
    // here) and a length-prefixed body.
    const std::string oneAnswer = Number(1) + Number(200) + Number(0) + Number(1) + "b";
    ASSERT_TRUE(DecodeScriptboxFetchAnswerPayload(oneAnswer));
    // Refused: trailing bytes, a truncated payload, a count above kScriptboxMaxFetches even with
    // many bytes behind it, an impossible count, and two requests announced where only one is
    // present.
    for (const std::string& payload : {oneRequest + "x", oneRequest.substr(0, oneRequest.size() - 1),
                                       Number(kScriptboxMaxFetches + 1) + std::string(8 * 1100, 'x'),
                                       Number(0xFFFFFFFF), Number(2) + oneRequest.substr(4)})
        EXPECT_FALSE(DecodeScriptboxFetchRequestPayload(payload)) << payload.size();
    // A body one byte over kScriptboxMaxFetchBody is refused even though all its bytes are
    // present.
    const std::string oversized = Number(1) + Number(200) + Number(0) + Number(kScriptboxMaxFetchBody + 1) +
                                  std::string(kScriptboxMaxFetchBody + 1, 'b');
    for (const std::string& payload : {oneAnswer + "x", oneAnswer.substr(0, oneAnswer.size() - 1), oversized,
                                       Number(0xFFFFFFFF), Number(2) + oneAnswer.substr(4)})
        EXPECT_FALSE(DecodeScriptboxFetchAnswerPayload(payload)) << payload.size();
}
} // namespace
