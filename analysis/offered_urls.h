#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/web_url.h"

namespace fotorake
{

// The addresses a page's analysis has offered so far, so that the extended link pass offers none twice
// and none the markup scanner already gave. Kept as 64-bit hashes. The markup's are collected while the
// scanner runs, only those of a length the pass will ask about when it said which; the first few
// questions scan them, and they are sorted once more questions come.
class OfferedUrls
{
public:
    // Forgets the last page; every length of address is kept until ExpectLength is called.
    void Clear();
    // Only markup addresses of the lengths given here are kept from now on.
    void ExpectLength(std::size_t length);
    // An address the markup scanner offered.
    void AddMarkup(std::string_view url);
    // False when the address was offered before; else it counts as offered from now on.
    [[nodiscard]] bool Insert(std::string_view url);

private:
    // Indexed by length: no resolved link is longer than kLongestAddress.
    std::bitset<kLongestAddress + 1> expectedLengths_;
    bool everyLength_ = true;
    std::vector<std::size_t> markup_;
    bool sorted_ = true;
    int questions_ = 0;
    std::unordered_set<std::size_t> extended_;
};

} // namespace fotorake
