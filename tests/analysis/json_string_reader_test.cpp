/*
 * Tests ReadJsonStrings by flattening each string it visits into one "key|containerKey|text" line
 * and checking both that list and the JsonReadEnd it returns. The table covers nesting, escapes
 * and malformed input, where strings visited before the fault are still reported. The second test
 * probes the limits kMaxJsonDepth and kMaxJsonBytes, including a million open brackets.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/json_string_reader.h"

using namespace fotorake;

namespace
{
// One table row: the input, how reading must end, and every string it must visit, in order.
struct JsonCase
{
    std::string json;
    JsonReadEnd end;
    std::vector<std::string> strings; // "key|containerKey|text"
};

// Writes the reader's result into `end` and joins each visited value's fields with '|'. A missing
// key or container shows as an empty field, so a bare top-level "a.jpg" gives "||a.jpg".
std::vector<std::string> Visited(std::string_view json, JsonReadEnd& end)
{
    std::vector<std::string> strings;
    end = ReadJsonStrings(json,
                          [&](const JsonStringValue& value) {
                              strings.push_back(std::string(value.key) + "|" + std::string(value.containerKey) + "|" +
                                                std::string(value.text));
                          });
    return strings;
}

TEST(JsonStringReader, VisitsStringValuesWithTheirMemberAndContainer)
{
    // A string inside a member's object takes that member as its container: "url" inside "image"
    // gives "url|image|u.jpg". An array element takes the array's member as its key and has no
    // container, as in "photos||2.png". Numbers, booleans and null are skipped without being
    // visited.
    const std::vector<JsonCase> cases = {
        {R"("a.jpg")", JsonReadEnd::Complete, {"||a.jpg"}},
        {R"({"image": {"url": "u.jpg", "w": 10}, "name": "n"})", JsonReadEnd::Complete, {"url|image|u.jpg", "name||n"}},
        {R"({"photos": [{"src": "1.png"}, "2.png", [true, null, -1.5e+3]]})",
         JsonReadEnd::Complete,
         {"src|photos|1.png", "photos||2.png"}},
        // Escapes, a surrogate pair, and lone surrogates, which UTF-8 cannot hold.
        {R"(["https:\/\/h\/p.jpg", "\u00e9\ud83d\ude00", "\ud800x", "\"\\\b\f\n\r\t"])",
         JsonReadEnd::Complete,
         {"||https://h/p.jpg", "||\xC3\xA9\xF0\x9F\x98\x80", "||\xEF\xBF\xBDx", "||\"\\\b\f\n\r\t"}},
        {" \n{ } ", JsonReadEnd::Complete, {}},
        {"[]", JsonReadEnd::Complete, {}},
        // Faults: what came before is still visited.
        {R"(["a", "b")", JsonReadEnd::Malformed, {"||a", "||b"}},
        {R"(["a", ])", JsonReadEnd::Malformed, {"||a"}},
        {R"({"k" "v"})", JsonReadEnd::Malformed, {}},
        {R"({k: "v"})", JsonReadEnd::Malformed, {}},
        {R"(["a" "b"])", JsonReadEnd::Malformed, {"||a"}},
        {R"(["bad \x escape"])", JsonReadEnd::Malformed, {}},
        {R"(["\u12"])", JsonReadEnd::Malformed, {}},
        {"[\"raw\ncontrol\"]", JsonReadEnd::Malformed, {}},
        {R"([01x])", JsonReadEnd::Malformed, {}},
        {R"([1.])", JsonReadEnd::Malformed, {}},
        {R"([tru])", JsonReadEnd::Malformed, {}},
        {R"("a" "b")", JsonReadEnd::Malformed, {"||a"}},
        {"", JsonReadEnd::Malformed, {}},
        {"window.x = {}", JsonReadEnd::Malformed, {}},
    };
    for (const JsonCase& test : cases)
    {
        SCOPED_TRACE(test.json);
        JsonReadEnd end{};
        EXPECT_EQ(Visited(test.json, end), test.strings);
        EXPECT_EQ(end, test.end);
    }
}

TEST(JsonStringReader, StopsAtItsDepthAndSizeBounds)
{
    JsonReadEnd end{};
    // Exactly kMaxJsonDepth nested arrays still read to the end, so the limit itself is allowed.
    const std::string deepest = std::string(kMaxJsonDepth, '[') + "\"x\"" + std::string(kMaxJsonDepth, ']');
    EXPECT_EQ(Visited(deepest, end).size(), 1u);
    EXPECT_EQ(end, JsonReadEnd::Complete);

    // The outer array plus kMaxJsonDepth inner ones is one level too deep. The reader stops with
    // TooDeep, but "before" has already been visited.
    const std::string tooDeep = "[\"before\"," + std::string(kMaxJsonDepth, '[') + "]";
    EXPECT_EQ(Visited(tooDeep, end), std::vector<std::string>{"||before"});
    EXPECT_EQ(end, JsonReadEnd::TooDeep);

    // A million open brackets: refused at the bound rather than recursing into a stack overflow.
    EXPECT_TRUE(Visited(std::string(1'000'000, '['), end).empty());
    EXPECT_EQ(end, JsonReadEnd::TooDeep);

    // The quoted string is kMaxJsonBytes + 2 bytes long. It ends as TooLarge with nothing visited,
    // so the size is refused before any string is reported.
    const std::string tooLarge = "\"" + std::string(kMaxJsonBytes, 'a') + "\"";
    EXPECT_TRUE(Visited(tooLarge, end).empty());
    EXPECT_EQ(end, JsonReadEnd::TooLarge);
}
} // namespace
