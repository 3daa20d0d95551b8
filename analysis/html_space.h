#pragma once

#include <string_view>

namespace fotorake
{

// White space as HTML, srcset and CSS count it: space, tab, line feed, carriage return and form feed.
[[nodiscard]] constexpr bool IsHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

[[nodiscard]] constexpr std::string_view TrimHtmlSpace(std::string_view text)
{
    while (!text.empty() && IsHtmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsHtmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace fotorake
