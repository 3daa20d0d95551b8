/*
 * Escapes text for two places in an HTML page: element and attribute text, where five characters
 * become references, and JSON literals inside script elements. ScriptJsonString decodes UTF-8 one
 * character at a time with NextCharacter. Anything beyond printable ASCII goes out through
 * AppendUnicodeEscape, as a surrogate pair above U+FFFF.
 */
#include "library/html_text.h"

#include <array>
#include <cstdint>

namespace fotorake
{

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[at], advancing at; a malformed or overlong sequence, a
// surrogate or a value above U+10FFFF reads as one replacement character for its first byte.
char32_t NextCharacter(std::string_view text, std::size_t& at)
{
    // Reading the lead byte advances at by one even when decoding fails. A bad byte therefore
    // costs exactly one replacement, and decoding resumes at the next byte.
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 1;
        value = lead & 0x1Fu;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 2;
        value = lead & 0x0Fu;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 3;
        value = lead & 0x07u;
        minimum = 0x10000;
    }
    else
        return kReplacement;
    // A sequence cut off by the end of the text becomes one replacement for its lead byte only.
    if (at + static_cast<std::size_t>(length) > text.size())
        return kReplacement;
    for (int i = 0; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        value = (value << 6) | (next & 0x3Fu);
    }
    // The minimum check rejects overlong forms: C0 80 decodes to 0, which is below 0x80, and so
    // becomes U+FFFD.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    // Continuation bytes are consumed only after the whole sequence has proved valid.
    at += static_cast<std::size_t>(length);
    return value;
}

void AppendUnicodeEscape(std::string& out, std::uint32_t unit)
{
    constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xFu];
}
} // namespace

std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string ScriptJsonString(std::string_view text)
{
    std::string out = "\"";
    out.reserve(text.size() + 2);
    std::size_t at = 0;
    while (at < text.size())
    {
        const char32_t c = NextCharacter(text, at);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c >= 0x20 && c < 0x7F && c != '<' && c != '>' && c != '&')
            out += static_cast<char>(c);
        else if (c <= 0xFFFF)
            AppendUnicodeEscape(out, static_cast<std::uint32_t>(c));
        else
        {
            const char32_t offset = c - 0x10000;
            AppendUnicodeEscape(out, static_cast<std::uint32_t>(0xD800 + (offset >> 10)));
            AppendUnicodeEscape(out, static_cast<std::uint32_t>(0xDC00 + (offset & 0x3FF)));
        }
    }
    out += '"';
    return out;
}

} // namespace fotorake
