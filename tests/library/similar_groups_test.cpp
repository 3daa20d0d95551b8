#include <algorithm>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "library/similar_groups.h"

using namespace fotorake;

namespace
{
SimilarCandidate Hashed(std::uint32_t id, std::uint64_t hash)
{
    SimilarCandidate candidate;
    candidate.id = id;
    candidate.savedName = "n" + std::to_string(id);
    candidate.lookHash = hash;
    return candidate;
}

// Groups as sets of ids, for comparing without regard to order.
std::set<std::set<std::uint32_t>> IdSets(const std::vector<SimilarCandidate>& candidates,
                                         const std::vector<std::vector<std::size_t>>& groups)
{
    std::set<std::set<std::uint32_t>> sets;
    for (const auto& group : groups)
    {
        std::set<std::uint32_t> ids;
        for (const std::size_t member : group)
            ids.insert(candidates[member].id);
        sets.insert(ids);
    }
    return sets;
}

// The plain definition: compare every pair, join transitively.
std::set<std::set<std::uint32_t>> Reference(const std::vector<SimilarCandidate>& candidates, int distance)
{
    std::vector<std::size_t> label(candidates.size());
    for (std::size_t i = 0; i < label.size(); ++i)
        label[i] = i;
    for (bool changed = true; changed;)
    {
        changed = false;
        for (std::size_t i = 0; i < candidates.size(); ++i)
        {
            for (std::size_t j = i + 1; j < candidates.size(); ++j)
            {
                if (std::popcount(*candidates[i].lookHash ^ *candidates[j].lookHash) <= distance &&
                    label[i] != label[j])
                {
                    label[i] = label[j] = std::min(label[i], label[j]);
                    changed = true;
                }
            }
        }
    }
    std::vector<std::set<std::uint32_t>> byLabel(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        byLabel[label[i]].insert(candidates[i].id);
    std::set<std::set<std::uint32_t>> sets;
    for (auto& ids : byLabel)
    {
        if (ids.size() > 1)
            sets.insert(ids);
    }
    return sets;
}

TEST(GroupSimilar, JoinsHashesWithinTheDistanceAndChainsThem)
{
    const std::vector<SimilarCandidate> candidates = {
        Hashed(1, 0b0000), Hashed(2, 0b0011), Hashed(3, 0b1111), Hashed(4, 0xFF00), Hashed(5, 0xFF01),
    };
    struct Case
    {
        int distance;
        std::set<std::set<std::uint32_t>> groups;
    };
    const Case cases[] = {
        {0, {}},
        {1, {{4, 5}}},
        {2, {{1, 2, 3}, {4, 5}}}, // 1 and 3 differ in four bits but meet through 2
        {8, {{1, 2, 3, 4, 5}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdSets(candidates, GroupSimilar(candidates, c.distance)), c.groups) << c.distance;
    // Identical hashes are a group at distance 0.
    const std::vector<SimilarCandidate> same = {Hashed(1, 77), Hashed(2, 77)};
    EXPECT_EQ(GroupSimilar(same, 0).size(), 1u);
}

// The bucketed search must find exactly the pairs that comparing all pairs finds, for hashes that differ
// in every block and at every distance, including pairs whose differences all fall in one block.
TEST(GroupSimilar, FindsTheSameGroupsAsComparingEveryPair)
{
    std::mt19937_64 random(5);
    std::vector<SimilarCandidate> candidates;
    for (std::uint32_t i = 0; i < 3000; ++i)
    {
        if (i % 3 == 2)
        {
            // A near copy of the previous picture: 1 to 20 bits flipped, spread or packed into one block.
            std::uint64_t hash = *candidates.back().lookHash;
            const int flips = 1 + static_cast<int>(i % 20);
            for (int f = 0; f < flips; ++f)
                hash ^= std::uint64_t{1} << (i % 2 ? random() % 64 : (random() % 16 + 16 * (i % 4)));
            candidates.push_back(Hashed(i, hash));
        }
        else
            candidates.push_back(Hashed(i, random()));
    }
    for (const int distance : {0, 3, 4, 7, 8, 10, 13, 16, 20})
    {
        SCOPED_TRACE(distance);
        EXPECT_EQ(IdSets(candidates, GroupSimilar(candidates, distance)), Reference(candidates, distance));
    }
}

TEST(GroupSimilar, OrdersEachGroupBestFirst)
{
    auto copy = [](std::uint32_t id, std::int64_t pixels, std::int64_t bytes, std::int32_t downloaded)
    {
        SimilarCandidate candidate = Hashed(id, 0xABCD);
        candidate.pixels = pixels;
        candidate.bytes = bytes;
        candidate.downloadTime = downloaded;
        return candidate;
    };
    const std::vector<SimilarCandidate> candidates = {
        copy(1, 100, 50, 10),  // fewest pixels
        copy(2, 400, 90, 30),  // most pixels, most bytes, latest
        copy(3, 400, 90, 20),  // as 2, downloaded earlier
        copy(4, 400, 200, 40), // as many pixels as 2, least compressed
        copy(5, 400, 90, 20),  // as 3, higher id
    };
    const auto groups = GroupSimilar(candidates, 0);
    ASSERT_EQ(groups.size(), 1u);
    std::vector<std::uint32_t> order;
    for (const std::size_t member : groups[0])
        order.push_back(candidates[member].id);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{4, 3, 5, 2, 1}));
}

TEST(GroupSimilar, KnownPairsAreOneGroupWhateverTheirHashes)
{
    std::vector<SimilarCandidate> candidates = {Hashed(1, 0), Hashed(2, ~std::uint64_t{0}), Hashed(3, 0x0F0F),
                                                Hashed(4, 1)};
    candidates[2].lookHash.reset(); // a preview with no thumbnail to compare
    const std::vector<KnownPair> pairs = {{"n2", "n1"}, {"n3", "n1"}, {"gone", "n4"}};
    EXPECT_EQ(IdSets(candidates, GroupSimilar(candidates, 1, pairs)),
              (std::set<std::set<std::uint32_t>>{{1, 2, 3, 4}}));
    EXPECT_EQ(IdSets(candidates, GroupSimilar(candidates, 0, pairs)), (std::set<std::set<std::uint32_t>>{{1, 2, 3}}));
    // Without pairs, a candidate without a hash stays alone; distances above 32 are taken as 32.
    EXPECT_EQ(IdSets(candidates, GroupSimilar(candidates, 64)), (std::set<std::set<std::uint32_t>>{{1, 4}}));
}
} // namespace
