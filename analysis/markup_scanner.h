#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fotorake
{

// The byte-level primitives of the markup scanner. They work on byte offsets in a buffer that holds
// `end` bytes; quotes delimit nothing, and "/*" and "<!-" start stretches that are passed over.

// Copied texts are cut to 131,071 bytes: the text buffer of 128 KiB keeps one byte for its terminator.
inline constexpr int kMaxCopiedText = 131071;

// A set of bytes to look for, built at compile time.
class ByteSet
{
public:
    constexpr explicit ByteSet(std::string_view bytes)
    {
        for (const char c : bytes)
        {
            members_[static_cast<unsigned char>(c)] = true;
            hasQuote_ = hasQuote_ || c == '"' || c == '\'';
        }
        stops_ = members_;
        stops_['/'] = stops_['<'] = true;
        stops_['"'] = stops_['\''] = true;
    }

    [[nodiscard]] constexpr bool Has(char c) const { return members_[static_cast<unsigned char>(c)]; }
    [[nodiscard]] constexpr bool HasQuote() const { return hasQuote_; }
    // A member, or a byte at which a comment or a quote may begin.
    [[nodiscard]] constexpr bool Stops(char c) const { return stops_[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> members_{};
    std::array<bool, 256> stops_{};
    bool hasQuote_ = false;
};

// Moves pos to the first byte of `set` at or after it, passing over "/*" up to the '*' of the next
// "*/", "<!-" up to the first '-' of the next "->", and, when the set holds no quote, over each quote
// byte without testing it. The bytes of a closing "*/" or "->" are tested like any others. False when
// there is none; pos is then at or past end.
[[nodiscard]] bool FindChar(const ByteSet& set, const char* data, int& pos, int end);

// Skips spaces (byte 32 only), then finds a delimiter of `set`: the token is the text from the old pos
// up to the delimiter, leading spaces included, taken as CopiedText takes it, and pos moves one past
// the delimiter. Empty when there is none.
[[nodiscard]] std::string_view ReadToken(const ByteSet& set, const char* data, int& pos, int end);

// The bytes [start, start + length) as a string, cut to kMaxCopiedText bytes and at the first NUL.
[[nodiscard]] std::string CopyToWork(const char* data, int start, int length);
// The same text, not copied.
[[nodiscard]] std::string_view CopiedText(const char* data, int start, int length);

// `into` := text with every '"' turned into a space, white space trimmed from both ends, and, with
// `lower`, A-Z turned into a-z.
void NormaliseAttribute(std::string_view text, bool lower, std::string& into);

[[nodiscard]] bool IsWhiteSpace(char c);
void TrimWhiteSpace(std::string& text);
[[nodiscard]] std::string_view TrimWhiteSpace(std::string_view text);
void TrimLeadingWhiteSpace(std::string& text);
// A-Z become a-z; other bytes (those of multi-byte characters included) stay as they are.
void LowerAscii(std::string& text);
[[nodiscard]] std::string LowerAsciiCopy(std::string_view text);

} // namespace fotorake
