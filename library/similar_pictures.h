#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "library/similar_groups.h"
#include "model/picture_record.h"

namespace fotorake
{

struct LibraryContext;
class PictureLibrary;
class Progress;

// The pictures of the library that look alike.
struct SimilarPictures
{
    std::vector<PictureRecord> pictures;              // every picture compared, in list order
    std::vector<std::optional<std::uint64_t>> hashes; // their look hashes; none without a readable thumbnail
    std::vector<std::vector<std::size_t>> groups;     // indexes into pictures, best first
    std::int64_t withoutHash = 0;

    // Bits in which a picture's look differs from its group's best; nullopt when either has no hash (a
    // pair known to belong together).
    [[nodiscard]] std::optional<int> DistanceToBest(const std::vector<std::size_t>& group, std::size_t member) const;
};

// The distance grouping uses unless told otherwise. Measured on photographs with copies scaled to 50 % and
// 25 %, recompressed at quality 60 and cropped by 5 % (bench/similar_distance_table): it finds all but one
// copy in 240 and groups no unrelated pair, which first happens at 14. (Hashes always have 31 bits set,
// so distances are even.)
inline constexpr int kDefaultSimilarDistance = 10;

// Makes the look hashes missing from the hash file from the stored thumbnails and writes them back, with
// progress. False when the progress was cancelled (what was made is kept).
bool MakeLookHashes(PictureLibrary& library, Progress& progress);

// The preview -> original pairs that runs recorded beside the library (stored names), which belong in one
// group however different they look.
[[nodiscard]] std::vector<KnownPair> KnownPreviewPairs(const PictureLibrary& library);

// Groups the library's pictures (removed ones left out) by look. Hashes missing from the hash file are
// made from the stored thumbnails and written back. Nullopt when the progress was cancelled.
[[nodiscard]] std::optional<SimilarPictures> FindSimilarPictures(PictureLibrary& library, int maxDistance,
                                                                 std::span<const KnownPair> knownPairs,
                                                                 Progress& progress);

// The number of groups at the default distance, the recorded preview pairs joined: quick, as no thumbnail is
// decoded. Pictures whose look hash is not made yet (see FindSimilarPictures) are grouped only through the
// recorded pairs.
[[nodiscard]] std::int64_t CountSimilarGroups(const PictureLibrary& library);

struct KeepBestResult
{
    std::int64_t checked = 0; // pictures other than the best of their group
    std::int64_t kept = 0;    // the best of each group, left unchecked
    std::int64_t failed = 0;  // pictures whose record could not be written
};

// Checks every picture of each group but its best, and unchecks the best, so that the checked-picture
// operations act on the extra copies only.
KeepBestResult CheckAllButBest(LibraryContext& context, const SimilarPictures& similar);

} // namespace fotorake
