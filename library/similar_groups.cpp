#include "library/similar_groups.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace fotorake
{

namespace
{
class DisjointSets
{
public:
    explicit DisjointSets(std::size_t count) : parent_(count), size_(count, 1)
    {
        std::iota(parent_.begin(), parent_.end(), std::size_t{0});
    }

    std::size_t Root(std::size_t item)
    {
        while (parent_[item] != item)
        {
            parent_[item] = parent_[parent_[item]];
            item = parent_[item];
        }
        return item;
    }

    void Join(std::size_t first, std::size_t second)
    {
        first = Root(first);
        second = Root(second);
        if (first == second)
            return;
        if (size_[first] < size_[second])
            std::swap(first, second);
        parent_[second] = first;
        size_[first] += size_[second];
    }

private:
    std::vector<std::size_t> parent_;
    std::vector<std::size_t> size_;
};

// Near hashes are found by splitting each hash into four 16-bit blocks: two hashes within d bits agree to
// within d / 4 bits in at least one block, so only pictures whose block falls in a nearby bucket need
// comparing. Buckets are compared with each other whole, which keeps the inner loop on contiguous memory.
constexpr int kBlocks = 4;
constexpr int kBlockBits = 16;
constexpr std::size_t kBuckets = std::size_t{1} << kBlockBits;

std::vector<std::uint32_t> MasksWithin(int bits)
{
    std::vector<std::uint32_t> masks;
    for (std::uint32_t mask = 0; mask < kBuckets; ++mask)
    {
        if (std::popcount(mask) <= bits)
            masks.push_back(mask);
    }
    return masks;
}

void JoinAllPairs(std::span<const std::uint64_t> hashes, std::span<const std::size_t> owners, int maxDistance,
                  DisjointSets& sets)
{
    for (std::size_t i = 0; i < hashes.size(); ++i)
    {
        for (std::size_t j = i + 1; j < hashes.size(); ++j)
        {
            if (std::popcount(hashes[i] ^ hashes[j]) <= maxDistance)
                sets.Join(owners[i], owners[j]);
        }
    }
}

// The inner loop of the bucket search, where nearly all the time goes: one bucket's hashes against
// another's. Built a second time for processors with a population-count instruction, picked at start-up,
// since the portable bit count takes several times as long.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("popcnt", "default")))
#endif
void JoinBucketPair(const std::uint64_t* hashes, const std::size_t* owners, std::size_t firstBegin,
                    std::size_t firstEnd, std::size_t otherBegin, std::size_t otherEnd, bool sameBucket,
                    int maxDistance, DisjointSets& sets)
{
    for (std::size_t i = firstBegin; i < firstEnd; ++i)
    {
        const std::uint64_t hash = hashes[i];
        for (std::size_t j = sameBucket ? i + 1 : otherBegin; j < otherEnd; ++j)
        {
            if (std::popcount(hash ^ hashes[j]) <= maxDistance)
                sets.Join(owners[i], owners[j]);
        }
    }
}

void JoinByBlocks(std::span<const std::uint64_t> hashes, std::span<const std::size_t> owners, int maxDistance,
                  std::span<const std::uint32_t> masks, DisjointSets& sets)
{
    std::vector<std::size_t> start(kBuckets + 1);
    std::vector<std::uint64_t> sortedHashes(hashes.size());
    std::vector<std::size_t> sortedOwners(hashes.size());
    for (int block = 0; block < kBlocks; ++block)
    {
        const int shift = block * kBlockBits;
        auto keyOf = [shift](std::uint64_t hash) { return static_cast<std::size_t>((hash >> shift) & 0xFFFF); };
        std::fill(start.begin(), start.end(), 0);
        for (const std::uint64_t hash : hashes)
            ++start[keyOf(hash) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < hashes.size(); ++i)
        {
            const std::size_t at = next[keyOf(hashes[i])]++;
            sortedHashes[at] = hashes[i];
            sortedOwners[at] = owners[i];
        }
        for (std::size_t key = 0; key < kBuckets; ++key)
        {
            const std::size_t firstBegin = start[key];
            const std::size_t firstEnd = start[key + 1];
            if (firstBegin == firstEnd)
                continue;
            for (const std::uint32_t mask : masks)
            {
                const std::size_t other = key ^ mask;
                // Each pair of buckets once; a bucket with itself only above the diagonal.
                if (other < key)
                    continue;
                JoinBucketPair(sortedHashes.data(), sortedOwners.data(), firstBegin, firstEnd, start[other],
                               start[other + 1], other == key, maxDistance, sets);
            }
        }
    }
}

void JoinNearHashes(std::span<const SimilarCandidate> candidates, int maxDistance, DisjointSets& sets)
{
    std::vector<std::uint64_t> hashes;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        if (candidates[i].lookHash)
        {
            hashes.push_back(*candidates[i].lookHash);
            owners.push_back(i);
        }
    }
    const auto masks = MasksWithin(maxDistance / kBlocks);
    // Blocks pay only while a picture meets fewer pictures through its nearby buckets than by comparing
    // with all of them: with uniform hashes, kBlocks * masks / kBuckets of all pairs, plus the bucket walk.
    const double count = static_cast<double>(hashes.size());
    const double allPairs = count * count / 2;
    const double byBlocks = kBlocks * static_cast<double>(masks.size()) *
                            (allPairs / static_cast<double>(kBuckets) + std::min<double>(count, kBuckets));
    if (byBlocks < allPairs)
        JoinByBlocks(hashes, owners, maxDistance, masks, sets);
    else
        JoinAllPairs(hashes, owners, maxDistance, sets);
}

void JoinKnownPairs(std::span<const SimilarCandidate> candidates, std::span<const KnownPair> knownPairs,
                    DisjointSets& sets)
{
    if (knownPairs.empty())
        return;
    std::unordered_map<std::string_view, std::size_t> byName;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        byName.emplace(candidates[i].savedName, i);
    for (const auto& [preview, original] : knownPairs)
    {
        const auto first = byName.find(preview);
        const auto second = byName.find(original);
        if (first != byName.end() && second != byName.end())
            sets.Join(first->second, second->second);
    }
}
} // namespace

bool BetterCopy(const SimilarCandidate& first, const SimilarCandidate& second)
{
    if (first.pixels != second.pixels)
        return first.pixels > second.pixels;
    // Equal pixel counts: more bytes for the same pixels is the less compressed copy.
    if (first.bytes != second.bytes)
        return first.bytes > second.bytes;
    if (first.downloadTime != second.downloadTime)
        return first.downloadTime < second.downloadTime;
    return first.id < second.id;
}

std::vector<std::vector<std::size_t>> GroupSimilar(std::span<const SimilarCandidate> candidates, int maxDistance,
                                                   std::span<const KnownPair> knownPairs)
{
    DisjointSets sets(candidates.size());
    JoinNearHashes(candidates, std::clamp(maxDistance, 0, kMaxSimilarDistance), sets);
    JoinKnownPairs(candidates, knownPairs, sets);

    // Members are collected in candidate order, so groups come in the order of their earliest one.
    std::vector<std::size_t> roots(candidates.size());
    std::vector<std::size_t> members(candidates.size(), 0);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        ++members[roots[i] = sets.Root(i)];
    constexpr std::size_t kNoGroup = SIZE_MAX;
    std::vector<std::size_t> groupOfRoot(candidates.size(), kNoGroup);
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        const std::size_t root = roots[i];
        if (members[root] < 2)
            continue;
        if (groupOfRoot[root] == kNoGroup)
        {
            groupOfRoot[root] = groups.size();
            groups.emplace_back().reserve(members[root]);
        }
        groups[groupOfRoot[root]].push_back(i);
    }
    for (auto& group : groups)
    {
        std::ranges::sort(group, [&](std::size_t first, std::size_t second)
                          { return BetterCopy(candidates[first], candidates[second]); });
    }
    return groups;
}

} // namespace fotorake
