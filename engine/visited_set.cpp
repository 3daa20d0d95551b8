/*
 * Keeps accepted link digests in the order they came in digests_. It finds them through slots_, a
 * power-of-two table of 1-based positions into digests_ that is probed one slot at a time. Insert
 * refuses a repeat, while Append keeps the repeat in the list but indexes only the first copy.
 * Both grow the table before probing, so FindSlot always meets an empty slot or a match.
 */
#include "engine/visited_set.h"

#include <cstring>
#include <limits>
#include <new>

namespace fotorake
{

namespace
{
constexpr std::size_t kFirstIndexSize = 1024;

std::size_t HashOf(const Md5Digest& digest)
{
    std::uint64_t hash = 0;
    // The digest's first eight bytes serve as the hash. memcpy reads them without needing aligned
    // bytes.
    std::memcpy(&hash, digest.data(), sizeof(hash));
    return static_cast<std::size_t>(hash);
}
} // namespace

std::size_t VisitedSet::FindSlot(const Md5Digest& digest) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = HashOf(digest) & mask;
    // Probing stops at an empty slot or at the slot of an equal digest, and the mask wraps it from
    // the last slot back to slot 0.
    while (slots_[slot] != 0 && digests_[slots_[slot] - 1] != digest)
        slot = (slot + 1) & mask;
    return slot;
}

bool VisitedSet::Contains(const Md5Digest& digest) const
{
    // Before the first Insert or Append there are no slots, so FindSlot, whose mask needs a
    // non-empty table, is not called.
    return !slots_.empty() && slots_[FindSlot(digest)] != 0;
}

bool VisitedSet::Insert(const Md5Digest& digest)
{
    GrowIndexIfNeeded();
    const std::size_t slot = FindSlot(digest);
    if (slots_[slot] != 0)
        return false;
    AppendUnchecked(digest, slot);
    return true;
}

void VisitedSet::Append(const Md5Digest& digest)
{
    GrowIndexIfNeeded();
    const std::size_t slot = FindSlot(digest);
    if (slots_[slot] != 0)
    {
        // A repeat stays in the ordered list; the index keeps pointing at the first one.
        digests_.push_back(digest);
        return;
    }
    AppendUnchecked(digest, slot);
}

void VisitedSet::Clear()
{
    digests_ = {};
    slots_ = {};
}

void VisitedSet::AppendUnchecked(const Md5Digest& digest, std::size_t slot)
{
    digests_.push_back(digest);
    slots_[slot] = static_cast<std::uint32_t>(digests_.size());
}

void VisitedSet::GrowIndexIfNeeded()
{
    // Positions are stored in 32 bits; 4 billion links would need 64 GB of digests first.
    if (digests_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::bad_alloc();
    // The table grows when one more digest would make it more than half full. With 1024 slots and
    // 511 digests the test 512 * 2 <= 1024 passes. With 512 digests, 1026 > 1024, so the table
    // doubles to 2048.
    if (!slots_.empty() && (digests_.size() + 1) * 2 <= slots_.size())
        return;
    // Each stored position is placed again under the new mask. Positions in digests_ keep their
    // values, so nothing else needs updating.
    std::vector<std::uint32_t> grown(slots_.empty() ? kFirstIndexSize : slots_.size() * 2, 0);
    const std::size_t mask = grown.size() - 1;
    for (const std::uint32_t position : slots_)
    {
        if (position == 0)
            continue;
        std::size_t slot = HashOf(digests_[position - 1]) & mask;
        while (grown[slot] != 0)
            slot = (slot + 1) & mask;
        grown[slot] = position;
    }
    slots_.swap(grown);
}

} // namespace fotorake
