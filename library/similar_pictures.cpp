/*
 * Finds the pictures of the library that look alike and acts on the groups found.
 * FindSimilarPictures first runs MakeLookHashes, which fills in look hashes and saves them. It
 * then takes the live pictures, builds one SimilarCandidate per picture and passes them to
 * GroupSimilar with the known preview pairs. CountSimilarGroups runs the same grouping from kept
 * hashes alone, and CheckAllButBest walks the finished groups.
 */
#include "library/similar_pictures.h"

#include "library/library_context.h"
#include "library/single_operations.h"
#include "model/picture_addresses.h"
#include "model/picture_library.h"
#include "picture/perceptual_hash.h"
#include "platform/progress.h"
#include "platform/text_field.h"

namespace fotorake
{

// Groups put the best first, so the group's front is the reference; nullopt means at least one of
// the two joined only through a known pair.
std::optional<int> SimilarPictures::DistanceToBest(const std::vector<std::size_t>& group, std::size_t member) const
{
    const auto& best = hashes[group.front()];
    const auto& hash = hashes[member];
    if (!best || !hash)
        return std::nullopt;
    return HashDistance(*best, *hash);
}

bool MakeLookHashes(PictureLibrary& library, Progress& progress)
{
    const std::vector<PictureRecord> pictures = library.Pictures();
    progress.Begin("Comparing pictures...", static_cast<std::int64_t>(pictures.size()));
    bool completed = true;
    for (std::size_t i = 0; i < pictures.size(); ++i)
    {
        // Cancellation is checked before each picture. Removed pictures are passed over but still
        // advance the count, so an uncancelled run ends at the total given to Begin.
        if (progress.IsCancelled())
        {
            completed = false;
            break;
        }
        if (pictures[i].state != kPictureRemoved)
            static_cast<void>(library.LookHash(pictures[i]));
        progress.Advance(static_cast<std::int64_t>(i + 1));
    }
    // What was made is kept even when cancelled. A hash file that cannot be written costs only time: the
    // hashes are made again next time.
    static_cast<void>(library.SaveLookHashes());
    return completed;
}

std::vector<KnownPair> KnownPreviewPairs(const PictureLibrary& library)
{
    PictureAddresses addresses;
    addresses.Load(library.PictureFolder());
    std::vector<KnownPair> pairs;
    for (AddressPair& pair : addresses.StoredPreviewPairs())
        pairs.emplace_back(std::move(pair.preview), std::move(pair.original));
    return pairs;
}

std::optional<SimilarPictures> FindSimilarPictures(PictureLibrary& library, int maxDistance,
                                                   std::span<const KnownPair> knownPairs, Progress& progress)
{
    if (!MakeLookHashes(library, progress))
        return std::nullopt;
    SimilarPictures similar;
    similar.pictures = library.Pictures();
    // Removed pictures are dropped only after hashing, and every later vector is built from this
    // list, so an index in groups means the same picture in pictures, hashes and candidates.
    std::erase_if(similar.pictures, [](const PictureRecord& picture) { return picture.state == kPictureRemoved; });
    std::vector<SimilarCandidate> candidates;
    candidates.reserve(similar.pictures.size());
    similar.hashes.reserve(similar.pictures.size());
    for (const PictureRecord& picture : similar.pictures)
    {
        SimilarCandidate candidate;
        candidate.id = picture.id;
        candidate.savedName = std::string(FieldText(picture.savedName));
        candidate.lookHash = library.KeptLookHash(picture);
        // Widened before multiplying: 50000 by 50000 is 2.5e9, past the 32-bit range.
        candidate.pixels = std::int64_t{picture.width} * picture.height;
        candidate.bytes = picture.size;
        candidate.downloadTime = picture.downloadTime;
        if (!candidate.lookHash)
            ++similar.withoutHash;
        similar.hashes.push_back(candidate.lookHash);
        candidates.push_back(std::move(candidate));
    }
    similar.groups = GroupSimilar(candidates, maxDistance, knownPairs);
    return similar;
}

std::int64_t CountSimilarGroups(const PictureLibrary& library)
{
    std::vector<SimilarCandidate> candidates;
    for (const PictureRecord& picture : library.Pictures())
    {
        if (picture.state == kPictureRemoved)
            continue;
        // Only id, name and hash are set; pixels, bytes and time stay zero, which can change the
        // order within a group but not the number of groups.
        SimilarCandidate candidate;
        candidate.id = picture.id;
        candidate.savedName = std::string(FieldText(picture.savedName));
        // Without a kept hash a picture still joins its recorded preview or original, as FindSimilarPictures
        // joins it.
        candidate.lookHash = library.KeptLookHash(picture);
        candidates.push_back(std::move(candidate));
    }
    const std::vector<KnownPair> pairs = KnownPreviewPairs(library);
    return static_cast<std::int64_t>(GroupSimilar(candidates, kDefaultSimilarDistance, pairs).size());
}

KeepBestResult CheckAllButBest(LibraryContext& context, const SimilarPictures& similar)
{
    KeepBestResult result;
    for (const auto& group : similar.groups)
    {
        for (std::size_t rank = 0; rank < group.size(); ++rank)
        {
            const bool best = rank == 0;
            // Each write is tried whatever the earlier ones did. A picture removed since the
            // search answers NotFound and counts as failed, as does any other result but Done.
            const PictureOperationResult done = SetPictureChecked(context, similar.pictures[group[rank]].id, !best);
            if (done != PictureOperationResult::Done)
                ++result.failed;
            else
                ++(best ? result.kept : result.checked);
        }
    }
    return result;
}

} // namespace fotorake
