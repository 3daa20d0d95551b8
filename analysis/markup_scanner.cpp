#include "analysis/markup_scanner.h"

#include <algorithm>
#include <cstring>

namespace fotorake
{

namespace
{
// Offset of the first occurrence of the two bytes a b in [from, end), or -1.
int FindPair(const char* data, int from, int end, char a, char b)
{
    // The memchr range ends one byte early, so data[i + 1] stays below end. After a miss on the
    // second byte, the loop's ++i resumes past the a that was found.
    for (int i = from; i + 1 < end; ++i)
    {
        const void* hit = std::memchr(data + i, a, static_cast<std::size_t>(end - 1 - i));
        if (hit == nullptr)
            return -1;
        i = static_cast<int>(static_cast<const char*>(hit) - data);
        if (data[i + 1] == b)
            return i;
    }
    return -1;
}
} // namespace

bool FindChar(const ByteSet& set, const char* data, int& pos, int end)
{
    const bool skipQuotes = !set.HasQuote();
    while (pos < end)
    {
        if (!set.Stops(data[pos]))
        {
            ++pos;
            continue;
        }
        const int b = pos;
        const char c = data[b];
        if (c == '/' && b < end - 1 && data[b + 1] == '*')
        {
            const int close = FindPair(data, b + 2, end, '*', '/');
            // pos lands on the '*' of the closing pair, which the Has test and ++pos then step
            // over. An unclosed comment runs to end - 1, which ends the search.
            pos = close >= 0 ? close : end - 1;
        }
        else if (c == '<' && b < end - 2 && data[b + 1] == '!' && data[b + 2] == '-')
        {
            const int close = FindPair(data, b + 3, end, '-', '>');
            // For the set of '<', a tag inside <!-- ... --> is never found, because pos jumps to
            // the '-' of the closing "->".
            pos = close >= 0 ? close : end - 2;
        }
        else if (skipQuotes && (c == '"' || c == '\'') && b < end - 2)
        {
            // Only the opening quote is stepped over. The quoted text is still searched, so quotes
            // delimit nothing.
            pos = b + 1;
        }
        if (set.Has(data[pos]))
            return true;
        ++pos;
    }
    return false;
}

std::string_view ReadToken(const ByteSet& set, const char* data, int& pos, int end)
{
    const int start = pos;
    while (pos < end && data[pos] == ' ')
        ++pos;
    if (!FindChar(set, data, pos, end))
        return {};
    // The token keeps its leading spaces because it begins at start, not pos. It leaves out the
    // stop byte, which ++pos passes.
    const std::string_view token = CopiedText(data, start, pos - start);
    ++pos;
    return token;
}

std::string CopyToWork(const char* data, int start, int length)
{
    return std::string(CopiedText(data, start, length));
}

std::string_view CopiedText(const char* data, int start, int length)
{
    if (length <= 0)
        return {};
    // The text is cut to kMaxCopiedText bytes and at the first NUL. It views the page, so
    // CopyToWork makes an owned copy.
    const auto size = static_cast<std::size_t>(std::min(length, kMaxCopiedText));
    return {data + start, strnlen(data + start, size)};
}

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void TrimWhiteSpace(std::string& text)
{
    std::size_t last = text.size();
    while (last > 0 && IsWhiteSpace(text[last - 1]))
        --last;
    text.erase(last);
    TrimLeadingWhiteSpace(text);
}

std::string_view TrimWhiteSpace(std::string_view text)
{
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

void TrimLeadingWhiteSpace(std::string& text)
{
    std::size_t first = 0;
    while (first < text.size() && IsWhiteSpace(text[first]))
        ++first;
    text.erase(0, first);
}

void LowerAscii(std::string& text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

std::string LowerAsciiCopy(std::string_view text)
{
    std::string lower(text);
    LowerAscii(lower);
    return lower;
}

void NormaliseAttribute(std::string_view text, bool lower, std::string& into)
{
    // A double quote becomes a space, so it is trimmed like one.
    const auto blank = [](char c) { return c == '"' || IsWhiteSpace(c); };
    // The value "Foo" becomes Foo, or foo as a name. Single quotes stay as they are.
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    into.assign(text);
    for (char& c : into)
    {
        if (c == '"')
            c = ' ';
        else if (lower && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

} // namespace fotorake
