/*
 * Decodes %XX escapes byte by byte, with HexDigitValue judging both digits and giving their
 * values.
 */
#include "platform/percent_decoding.h"

namespace fotorake
{

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text)
{
    std::string output;
    output.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Two more characters must follow the '%': "%4" at the end or "%zz" is copied unchanged,
        // while "%41" becomes the byte 4*16+1 = 65.
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0)
        {
            output += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        }
        else
            output += text[i];
    }
    return output;
}

} // namespace fotorake
