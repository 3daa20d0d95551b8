/*
 * Checks and repairs UTF-8 text. Utf8SequenceLength measures one well-formed sequence at the start
 * of a text, and ValidUtf8 walks a text with it, keeping good sequences and replacing each bad
 * byte.
 */
#include "library/utf8_text.h"

#include <cstdint>

namespace fotorake
{

std::size_t Utf8SequenceLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2, lowest = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, lowest = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, lowest = 0x10000;
    else
        return 0;
    if (text.size() < length)
        return 0;
    // The lead keeps 0x1F, 0x0F or 0x07 as payload. Example C3 A9: 0x03 shifted 6, or 0x29, gives
    // 0xE9, not below 0x80, so 2. C0 80 gives 0, below 0x80, so 0.
    std::uint32_t code = lead & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3FU);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

std::string ValidUtf8(std::string_view text)
{
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty())
    {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0)
        {
            valid.append("\xEF\xBF\xBD");
            // Only one byte is skipped, so the byte after a bad lead is tried as a lead of its
            // own.
            text.remove_prefix(1);
            continue;
        }
        valid.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return valid;
}

} // namespace fotorake
