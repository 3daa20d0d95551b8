/*
 * Tests VisitedSet: Insert refuses repeats and keeps insertion order while the set grows to 50,000
 * digests. Digests that share their hashed bytes stay distinct. Append keeps repeats, and Clear
 * empties the set.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/visited_set.h"

using namespace fotorake;

namespace
{
// Distinct numbers give distinct digests, and the same number always rebuilds the same digest.
Md5Digest DigestOf(std::uint32_t n)
{
    return Md5(std::to_string(n));
}
} // namespace

TEST(VisitedSet, KeepsInsertionOrderAndRefusesRepeatsAcrossGrowth)
{
    VisitedSet visited;
    constexpr std::uint32_t kCount = 50'000;
    for (std::uint32_t i = 0; i < kCount; ++i)
        ASSERT_TRUE(visited.Insert(DigestOf(i)));
    // Every 997th earlier digest is sampled, so repeats are checked across the whole range.
    for (std::uint32_t i = 0; i < kCount; i += 997)
        EXPECT_FALSE(visited.Insert(DigestOf(i)));
    ASSERT_EQ(visited.Size(), kCount);
    for (std::uint32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(visited.Digests()[i], DigestOf(i));
    EXPECT_FALSE(visited.Contains(DigestOf(kCount)));
}

TEST(VisitedSet, DigestsSharingTheirHashBytesStayApart)
{
    // The index hashes the first eight bytes; digests that share them must still be told apart.
    VisitedSet visited;
    Md5Digest first{};
    Md5Digest second{};
    // The two digests differ only in their last byte.
    second[15] = 1;
    EXPECT_TRUE(visited.Insert(first));
    EXPECT_TRUE(visited.Insert(second));
    EXPECT_FALSE(visited.Insert(second));
    EXPECT_TRUE(visited.Contains(first));
}

TEST(VisitedSet, AppendKeepsRepeatsFromAFileInOrder)
{
    VisitedSet visited;
    visited.Append(DigestOf(1));
    visited.Append(DigestOf(2));
    // Append takes the repeat without refusing it, yet Insert still finds digest 2 afterwards.
    visited.Append(DigestOf(1));
    EXPECT_EQ(visited.Size(), 3u);
    EXPECT_EQ(visited.Digests()[2], DigestOf(1));
    EXPECT_FALSE(visited.Insert(DigestOf(2)));
    visited.Clear();
    EXPECT_EQ(visited.Size(), 0u);
    EXPECT_TRUE(visited.Insert(DigestOf(1)));
}
