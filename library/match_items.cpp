/*
 * Lower-cases ASCII letters and tests record texts against the ';'-separated items of a search
 * text by plain substring search.
 */
#include "library/match_items.h"

namespace fotorake
{

namespace
{
constexpr std::size_t kMaxItems = 128;

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::string LowerCased(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

std::vector<std::string> MatchItems(std::string_view criterionText)
{
    const std::string text = LowerCased(criterionText);
    std::vector<std::string> items;
    std::size_t start = 0;
    // Example: "Cat;;Dog;" gives cat, an empty item and dog. The empty piece after the final ';'
    // is not added.
    for (std::size_t separator = text.find(';'); separator != std::string::npos && items.size() < kMaxItems;
         separator = text.find(';', start))
    {
        items.push_back(text.substr(start, separator - start));
        start = separator + 1;
    }
    // The limit applies to this tail too, so a 129th piece is dropped.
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
    // Record texts fit their fields (at most 233 bytes): lower-cased on the stack, as every picture of a
    // search is tested.
    char buffer[256];
    std::string longer;
    std::string_view lower;
    // Texts up to the buffer's 256 bytes are lower-cased without a heap allocation; longer ones go
    // through LowerCased.
    if (recordText.size() <= sizeof buffer)
    {
        for (std::size_t i = 0; i < recordText.size(); ++i)
            buffer[i] = LowerAscii(recordText[i]);
        lower = std::string_view(buffer, recordText.size());
    }
    else
    {
        longer = LowerCased(recordText);
        lower = longer;
    }
    for (const std::string& item : items)
    {
        // The first item found decides, and an empty item matches at once.
        if (lower.find(item) != std::string_view::npos)
            return 1;
    }
    return 0;
}

} // namespace fotorake
