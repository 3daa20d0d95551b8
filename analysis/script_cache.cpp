/*
 * A fixed ring of 32 entries, searched linearly by exact address; Store overwrites them
 * round-robin.
 */
#include "analysis/script_cache.h"

#include <algorithm>

namespace fotorake
{

const std::string* ScriptCache::Find(std::string_view url) const
{
    for (int i = 0; i < count_; ++i)
    {
        if (entries_[static_cast<std::size_t>(i)].url == url)
            return &entries_[static_cast<std::size_t>(i)].content;
    }
    return nullptr;
}

void ScriptCache::Store(std::string url, std::string content)
{
    entries_[static_cast<std::size_t>(next_)] = {std::move(url), std::move(content)};
    // count_ stops at 32 while next_ wraps, so after 33 stores slot 0 holds the 33rd.
    count_ = std::min(count_ + 1, kSlots);
    next_ = (next_ + 1) % kSlots;
}

} // namespace fotorake
