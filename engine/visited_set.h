#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/md5.h"

namespace fotorake
{

// The digests of the links accepted in a run, in the order of acceptance (the pause file stores them in
// that order), with an open-addressing index beside them so that the duplicate test stays O(1) at
// millions of links. The digests are MD5 values, so their own bytes serve as the hash.
class VisitedSet
{
public:
    [[nodiscard]] bool Contains(const Md5Digest& digest) const;
    // Appends the digest; false when it was already there (nothing changes then).
    [[nodiscard]] bool Insert(const Md5Digest& digest);
    // Appends the digest as it is read back from a file, even when it repeats one: the order of the
    // file is kept for the next save.
    void Append(const Md5Digest& digest);
    void Clear();

    [[nodiscard]] std::span<const Md5Digest> Digests() const { return digests_; }
    [[nodiscard]] std::size_t Size() const { return digests_.size(); }

private:
    // Slot of the digest, or of the empty slot where it would go.
    [[nodiscard]] std::size_t FindSlot(const Md5Digest& digest) const;
    void GrowIndexIfNeeded();
    void AppendUnchecked(const Md5Digest& digest, std::size_t slot);

    std::vector<Md5Digest> digests_;
    // Position in digests_ + 1 of the digest in each slot; 0 marks an empty slot. Kept at most half
    // full so that probe runs stay short.
    std::vector<std::uint32_t> slots_;
};

} // namespace fotorake
