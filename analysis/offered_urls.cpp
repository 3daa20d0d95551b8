#include "analysis/offered_urls.h"

#include <algorithm>
#include <functional>

void OfferedUrls::Clear()
{
    markup_.clear();
    sorted_ = true;
    extended_.clear();
}

void OfferedUrls::AddMarkup(std::string_view url)
{
    markup_.push_back(std::hash<std::string_view>{}(url));
    sorted_ = false;
}

bool OfferedUrls::Insert(std::string_view url)
{
    if (!sorted_)
    {
        std::sort(markup_.begin(), markup_.end());
        sorted_ = true;
    }
    const std::size_t hash = std::hash<std::string_view>{}(url);
    if (std::binary_search(markup_.begin(), markup_.end(), hash))
        return false;
    return extended_.insert(hash).second;
}
