/*
 * Tracks offered addresses by hash. AddMarkup collects the markup scanner's hashes in a vector,
 * filtered by the lengths ExpectLength named. Insert checks a new address against them, by linear
 * scan for the first questions and by binary search once sorted, then against a hash set of the
 * addresses it has already accepted.
 */
#include "analysis/offered_urls.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fotorake
{

namespace
{
// A fast 64-bit hash of an address, eight bytes a step: the markup's links of every page are hashed.
std::size_t HashUrl(std::string_view url)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    // Seeding with the length keeps apart addresses that differ only in trailing NUL bytes, since
    // the tail is zero-padded.
    std::uint64_t hash = url.size() * kMultiplier;
    std::size_t pos = 0;
    for (; pos + 8 <= url.size(); pos += 8)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, url.data() + pos, 8);
        hash = (((hash << 5) | (hash >> 59)) ^ word) * kMultiplier;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, url.data() + pos, url.size() - pos);
    hash = (((hash << 5) | (hash >> 59)) ^ tail) * kMultiplier;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// Scanning the markup's hashes beats sorting them for this many questions of a page.
constexpr int kQuestionsBeforeSorting = 16;
} // namespace

void OfferedUrls::Clear()
{
    expectedLengths_.reset();
    everyLength_ = true;
    markup_.clear();
    sorted_ = true;
    questions_ = 0;
    extended_.clear();
}

void OfferedUrls::ExpectLength(std::size_t length)
{
    everyLength_ = false;
    if (length < expectedLengths_.size())
        expectedLengths_.set(length);
}

void OfferedUrls::AddMarkup(std::string_view url)
{
    if (!everyLength_ && (url.size() >= expectedLengths_.size() || !expectedLengths_.test(url.size())))
        return;
    markup_.push_back(HashUrl(url));
    sorted_ = false;
}

bool OfferedUrls::Insert(std::string_view url)
{
    const std::size_t hash = HashUrl(url);
    // questions_ keeps counting after a sort, so an AddMarkup that unsorts the vector gets it
    // sorted again at the next Insert.
    if (!sorted_ && ++questions_ > kQuestionsBeforeSorting)
    {
        std::sort(markup_.begin(), markup_.end());
        sorted_ = true;
    }
    const bool known = sorted_ ? std::binary_search(markup_.begin(), markup_.end(), hash)
                               : std::find(markup_.begin(), markup_.end(), hash) != markup_.end();
    if (known)
        return false;
    // Equal hashes count as the same address.
    return extended_.insert(hash).second;
}

} // namespace fotorake
