#include "library/export_name.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "library/utf8_text.h"

namespace fotorake
{

namespace
{
constexpr char kReplacement = '_';

// Device names Windows reserves whatever their extension; a file of that name cannot be made there.
constexpr std::array<std::string_view, 22> kReservedNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

bool IsRefusedCharacter(unsigned char c)
{
    return c < 0x20 || c == 0x7F ||
           std::string_view("/\\<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

// The longest prefix of `text` of at most `limit` bytes that ends on a character boundary.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

bool IsReservedDeviceName(std::string_view name)
{
    const std::string_view base = name.substr(0, name.find('.'));
    std::string upper(base);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // Windows also ignores trailing spaces before the dot ("CON .txt").
    while (!upper.empty() && upper.back() == ' ')
        upper.pop_back();
    return std::find(kReservedNames.begin(), kReservedNames.end(), upper) != kReservedNames.end();
}

// Splits at the last dot that is not the first character; an extension is kept only while short
// enough to be one.
std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 16)
        return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

// Joins stem and extension within the byte limit, cutting the stem.
std::string FitName(std::string_view stem, std::string_view extension, std::size_t maxBytes,
                    std::string_view suffix = {})
{
    const std::size_t room = maxBytes - extension.size() - suffix.size();
    std::string fitted(CutAtCharacter(stem, room));
    // A cut may end the stem in dots or spaces, which Windows drops where a name ends.
    if (fitted.size() < stem.size() || extension.empty())
    {
        while (!fitted.empty() && (fitted.back() == ' ' || fitted.back() == '.'))
            fitted.pop_back();
    }
    if (fitted.empty())
        fitted.push_back(kReplacement);
    return fitted.append(suffix).append(extension);
}
} // namespace

std::string SafeExportName(std::string_view name, std::size_t maxBytes)
{
    std::string clean;
    clean.reserve(name.size());
    while (!name.empty())
    {
        const std::size_t length = Utf8SequenceLength(name);
        if (length == 0 || (length == 1 && IsRefusedCharacter(static_cast<unsigned char>(name[0]))))
        {
            clean.push_back(kReplacement);
            name.remove_prefix(1);
            continue;
        }
        clean.append(name.substr(0, length));
        name.remove_prefix(length);
    }
    while (!clean.empty() && (clean.back() == '.' || clean.back() == ' '))
        clean.pop_back();
    if (clean.empty())
        return std::string(1, kReplacement);
    if (IsReservedDeviceName(clean))
        clean.insert(clean.begin(), kReplacement);
    const auto [stem, extension] = SplitExtension(clean);
    return FitName(stem, extension, maxBytes);
}

std::string NumberedExportName(std::string_view name, int number, std::size_t maxBytes)
{
    const auto [stem, extension] = SplitExtension(name);
    return FitName(stem, extension, maxBytes, " (" + std::to_string(number) + ")");
}

} // namespace fotorake
