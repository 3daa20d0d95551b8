#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

// The addresses a page's analysis has offered so far, so that the extended link pass offers none twice
// and none the markup scanner already gave. Kept as 64-bit hashes: the markup's are only collected while
// it runs and sorted once, when the first extended link asks.
class OfferedUrls
{
public:
    void Clear();
    // An address the markup scanner offered.
    void AddMarkup(std::string_view url);
    // False when the address was offered before; else it counts as offered from now on.
    [[nodiscard]] bool Insert(std::string_view url);

private:
    std::vector<std::size_t> markup_;
    bool sorted_ = true;
    int questions_ = 0;
    std::unordered_set<std::size_t> extended_;
};
