/*
 * Finds the addresses named by url() values and @import rules in style sheet text with one forward
 * scan. FindCssReferences holds a single position that the reader helpers advance by reference.
 * Comments, escapes and strings outside url() are stepped over, and each url( or @import is handed
 * to ReadUrlValue or ReadString. Escapes are decoded to UTF-8 along the way, and empty addresses
 * are dropped.
 */
#include "analysis/css_references.h"

#include <cstdint>

#include "analysis/html_space.h"
#include "platform/percent_decoding.h"

namespace fotorake
{

namespace
{
bool IsNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// at may equal text.size() but must not exceed it, or the unsigned subtraction wraps. Only text is
// lower-cased, so lowerWord must already be lower case.
bool MatchesIgnoringCase(std::string_view text, std::size_t at, std::string_view lowerWord)
{
    if (text.size() - at < lowerWord.size())
        return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i)
    {
        const char c = text[at + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowerWord[i])
            return false;
    }
    return true;
}

// Six hex digits can reach 0xFFFFFF, so zero, surrogates and values above 0x10FFFF become 0xFFFD
// before encoding.
void AppendUtf8(std::string& into, std::uint32_t codePoint)
{
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = 0xFFFD;
    if (codePoint < 0x80)
    {
        into += static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        into += static_cast<char>(0xC0 | (codePoint >> 6));
        into += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        into += static_cast<char>(0xE0 | (codePoint >> 12));
        into += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        into += static_cast<char>(0xF0 | (codePoint >> 18));
        into += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        into += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Reads the escape after a backslash at pos - 1: up to six hex digits and one white space, an escaped
// line break (nothing), or the byte itself.
void ReadEscape(std::string_view css, std::size_t& pos, std::string& into)
{
    if (pos >= css.size())
        return;
    // pos is just after the backslash. "\26 B" reads hex 26, swallows the one space after it,
    // appends code point 0x26 and leaves pos at 'B'. A seventh hex digit stays plain text.
    if (HexDigitValue(css[pos]) >= 0)
    {
        std::uint32_t codePoint = 0;
        for (int digits = 0; digits < 6 && pos < css.size() && HexDigitValue(css[pos]) >= 0; ++digits)
            codePoint = codePoint * 16 + static_cast<std::uint32_t>(HexDigitValue(css[pos++]));
        if (pos < css.size() && IsHtmlSpace(css[pos]))
            ++pos;
        AppendUtf8(into, codePoint);
        return;
    }
    // A backslash before '\n', '\r' or '\f' joins lines and adds nothing. Any other byte is taken
    // literally, so "\"" gives a quote; a backslash as the last byte adds nothing.
    if (css[pos] != '\n' && css[pos] != '\r' && css[pos] != '\f')
        into += css[pos];
    ++pos;
}

// A string opened by the quote at pos; pos ends after its closing quote, or at an unescaped line break.
std::string ReadString(std::string_view css, std::size_t& pos)
{
    // Precondition: css[pos] is the opening quote. Only '\n' ends an unclosed string, and pos is
    // then left on it.
    const char quote = css[pos++];
    std::string text;
    while (pos < css.size() && css[pos] != quote && css[pos] != '\n')
    {
        if (css[pos] == '\\')
            ReadEscape(css, ++pos, text);
        else
            text += css[pos++];
    }
    if (pos < css.size() && css[pos] == quote)
        ++pos;
    return text;
}

// The value of a url( whose parenthesis is at pos - 1; pos ends after the closing parenthesis.
std::string ReadUrlValue(std::string_view css, std::size_t& pos)
{
    while (pos < css.size() && IsHtmlSpace(css[pos]))
        ++pos;
    std::string value;
    // Quoted form: the string is the value and anything after it up to ')', ';' or '}' is passed
    // over, so url("a.png" x) gives "a.png". When ';' or '}' comes first, pos stays on it.
    if (pos < css.size() && (css[pos] == '"' || css[pos] == '\''))
    {
        value = ReadString(css, pos);
        while (pos < css.size() && css[pos] != ')' && css[pos] != ';' && css[pos] != '}')
            ++pos;
    }
    else
    {
        // Unquoted form: everything up to ')' counts and is trimmed at the end. With no ')', the
        // value runs to the end of the text.
        while (pos < css.size() && css[pos] != ')')
        {
            if (css[pos] == '\\')
                ReadEscape(css, ++pos, value);
            else
                value += css[pos++];
        }
    }
    if (pos < css.size() && css[pos] == ')')
        ++pos;
    return std::string(TrimHtmlSpace(value));
}
} // namespace

void FindCssReferences(std::string_view css, std::vector<CssReference>& into)
{
    into.clear();
    std::size_t pos = 0;
    while (pos < css.size())
    {
        const char c = css[pos];
        if (c == '/' && pos + 1 < css.size() && css[pos + 1] == '*')
        {
            const std::size_t close = css.find("*/", pos + 2);
            // An unclosed comment ends the scan.
            pos = close == std::string_view::npos ? css.size() : close + 2;
        }
        else if (c == '"' || c == '\'')
        {
            (void)ReadString(css, pos);
        }
        else if (c == '\\')
        {
            // Skipping the escaped byte keeps "\"" from opening a string. pos may pass the end,
            // which the loop test catches.
            pos += 2;
        }
        else if (c == '@' && MatchesIgnoringCase(css, pos + 1, "import"))
        {
            // Steps past "@import" (7 bytes). When neither a string nor url( follows, scanning
            // goes on from there and nothing is recorded.
            pos += 7;
            while (pos < css.size() && IsHtmlSpace(css[pos]))
                ++pos;
            if (pos < css.size() && (css[pos] == '"' || css[pos] == '\''))
            {
                std::string url(TrimHtmlSpace(ReadString(css, pos)));
                if (!url.empty())
                    into.push_back({true, std::move(url)});
            }
            else if (MatchesIgnoringCase(css, pos, "url("))
            {
                pos += 4;
                if (std::string url = ReadUrlValue(css, pos); !url.empty())
                    into.push_back({true, std::move(url)});
            }
        }
        else if ((c == 'u' || c == 'U') && MatchesIgnoringCase(css, pos, "url(") &&
                 (pos == 0 || !IsNameByte(css[pos - 1])))
        {
            // url( right after a letter, digit, '-' or '_' belongs to a longer name and is not
            // read, so "myurl(x)" names nothing.
            pos += 4;
            if (std::string url = ReadUrlValue(css, pos); !url.empty())
                into.push_back({false, std::move(url)});
        }
        else
        {
            ++pos;
        }
    }
}

} // namespace fotorake
