#pragma once

#include <string>
#include <string_view>

namespace fotorake
{

// A text from outside (a page's link text, a stored note) made safe for a line of tab-separated fields:
// its tabs and line ends become spaces.
[[nodiscard]] inline std::string SingleLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line)
    {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return line;
}

} // namespace fotorake
