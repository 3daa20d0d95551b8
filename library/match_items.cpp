#include "library/match_items.h"

namespace
{
constexpr std::size_t kMaxItems = 128;
} // namespace

std::string LowerCased(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::vector<std::string> MatchItems(std::string_view criterionText)
{
    const std::string text = LowerCased(criterionText);
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t separator = text.find(';'); separator != std::string::npos && items.size() < kMaxItems;
         separator = text.find(';', start))
    {
        items.push_back(text.substr(start, separator - start));
        start = separator + 1;
    }
    if (items.size() < kMaxItems && start < text.size())
        items.push_back(text.substr(start));
    return items;
}

int MatchText(std::string_view recordText, const std::vector<std::string>& items)
{
    if (items.empty())
        return 1;
    if (recordText.empty())
        return 0;
    const std::string lower = LowerCased(recordText);
    for (const std::string& item : items)
    {
        if (lower.find(item) != std::string::npos)
            return 1;
    }
    return 0;
}
