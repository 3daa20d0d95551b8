#include <gtest/gtest.h>

#include "platform/base64.h"
#include "platform/md5.h"
#include "platform/text_field.h"

using namespace fotorake;

namespace
{
std::string Hex(const Md5Digest& digest)
{
    static const char* kDigits = "0123456789abcdef";
    std::string text;
    for (auto byte : digest)
    {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}
} // namespace

TEST(Md5, MatchesRfc1321TestSuite)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Hex(Md5(input)), expected) << input;
    Md5Builder pieces;
    pieces.Add("message ");
    pieces.Add("digest");
    EXPECT_EQ(Hex(pieces.Finish()), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Base64, MatchesRfc4648Vectors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Base64Encode(input), expected) << input;
    EXPECT_EQ(Base64Encode(std::string(10000, 'a')).size(), 13336u);
}

TEST(TextField, CutsAtWidthLessOneOnCharacterBoundary)
{
    char field[8];
    CopyToField(field, "abcdefghij");
    EXPECT_EQ(FieldText(field), "abcdefg");
    // "é" is two bytes; a cut that would split it keeps neither byte.
    CopyToField(field, "abcdef\xC3\xA9");
    EXPECT_EQ(FieldText(field), "abcdef");
    CopyToField(field, "ab");
    EXPECT_EQ(field[7], '\0');
    EXPECT_EQ(FieldText(field), "ab");
}
