#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace fotorake
{

// One picture as similarity grouping sees it.
struct SimilarCandidate
{
    std::uint32_t id = 0;
    std::string savedName;
    std::optional<std::uint64_t> lookHash; // none: joins a group only through a known pair
    std::int64_t pixels = 0;
    std::int64_t bytes = 0;
    std::int32_t downloadTime = 0;
};

// A preview and the original it stands for, by stored name: always one group.
using KnownPair = std::pair<std::string, std::string>;

// Distances are bit counts of 64-bit look hashes.
inline constexpr int kMaxSimilarDistance = 32;

// Groups of two or more candidates, by index into `candidates`: pictures whose look hashes differ in at
// most maxDistance bits, joined through each other (a chain of near pictures is one group), and the two
// of each known pair whatever their hashes. Each group is ordered best first: most pixels, then most
// bytes per pixel (least compressed), then downloaded earliest, then lowest id. Groups come in the order
// of their earliest candidate.
[[nodiscard]] std::vector<std::vector<std::size_t>>
GroupSimilar(std::span<const SimilarCandidate> candidates, int maxDistance, std::span<const KnownPair> knownPairs = {});

// True when `first` is the better copy of a picture than `second`, by the order above.
[[nodiscard]] bool BetterCopy(const SimilarCandidate& first, const SimilarCandidate& second);

} // namespace fotorake
