/*
 * Runs the picture search. The criteria are prepared once into a PictureMatcher, which
 * SearchPictures applies to the list in batches taken under the list's lock, keeping one match
 * flag per position. Progress and Cancel are handled between batches, outside the lock. The
 * matching records are collected in the list's current order only after every picture was tested.
 * SearchProfileId turns a dialog entry into the profile id that the search then looks up.
 */
#include "library/picture_search.h"

#include "library/match_items.h"
#include "library/match_profile.h"
#include "library/search_progress.h"
#include "model/picture_record.h"
#include "model/picture_record_list.h"
#include "model/profile_list.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// Pictures matched per hold of the list's lock; progress is told between batches, never under the lock,
// and a batch takes well under a millisecond, so Cancel is still seen at once.
constexpr std::size_t kBatchSize = 1024;

} // namespace

std::optional<std::int32_t> SearchProfileId(const ProfileList& profiles, std::int64_t entry)
{
    const auto records = profiles.Records();
    // Entry 0 is the second record, so with records a, b, c the entries 0 and 1 give the ids of b
    // and c; fewer than two records leave no entry at all.
    if (entry < 0 || records.size() < 2 || static_cast<std::uint64_t>(entry) >= records.size() - 1)
        return std::nullopt;
    return records[static_cast<std::size_t>(entry) + 1].id;
}

PictureMatcher::PictureMatcher(const SearchCriteria& criteria, const ProfileRecord* profile)
    : criteria_(criteria), urlItems_(MatchItems(criteria.url)), notesItems_(MatchItems(criteria.notes)),
      fileNameItems_(MatchItems(criteria.fileName)), profile_(profile)
{
}

bool PictureMatcher::Matches(const PictureRecord& picture) const
{
    if (picture.state == kPictureRemoved)
        return false;
    if (criteria_.onlyChecked && picture.state != kPictureChecked)
        return false;
    // A zero from MatchText on any of the three texts rejects the record.
    if (MatchText(picture.referrer, urlItems_) == 0 || MatchText(FieldText(picture.notes), notesItems_) == 0 ||
        MatchText(FieldText(picture.fileName), fileNameItems_) == 0)
        return false;
    // Each bound is strict: a record whose date equals createdAfter or createdBefore is rejected.
    if ((criteria_.createdAfter && !(picture.fileDate > *criteria_.createdAfter)) ||
        (criteria_.createdBefore && !(picture.fileDate < *criteria_.createdBefore)) ||
        (criteria_.downloadedAfter && !(picture.downloadTime > *criteria_.downloadedAfter)) ||
        (criteria_.downloadedBefore && !(picture.downloadTime < *criteria_.downloadedBefore)))
        return false;
    return profile_ == nullptr || MatchProfile(picture, *profile_) == 1;
}

bool SearchPictures(const PictureRecordList& pictures, PictureRecordList& results, const SearchCriteria& criteria,
                    const ProfileList& profiles, std::optional<std::int32_t> profileId, SearchProgress& progress)
{
    results.Clear();
    const ProfileRecord* profile = profileId ? profiles.FindProfile(*profileId) : nullptr;
    const PictureMatcher matcher(criteria, profile);
    const std::size_t total = pictures.Size();
    progress.Begin("Searching pictures...", static_cast<std::int64_t>(total));
    // Pictures are tested in the order they lie in memory, a batch per hold of the list's lock, and the
    // matches are then taken in the list's current order.
    std::vector<bool> matched(total, false);
    std::size_t done = 0;
    while (done < total)
    {
        const std::size_t first = done;
        std::size_t tested = 0;
        pictures.ForEachAppended(first, kBatchSize,
                                 [&](std::size_t index, const PictureRecord& picture)
                                 {
                                     // Records at or beyond total, appended after the search
                                     // began, are counted as tested but never marked as matched.
                                     if (index < total)
                                         matched[index] = matcher.Matches(picture);
                                     ++tested;
                                 });
        // If no picture is visited from first on, the loop ends, since done would otherwise never
        // advance.
        if (tested == 0)
            break;
        for (std::size_t index = first; index < first + tested; ++index)
        {
            // Cancel is checked for each tested picture, and a cancelled search clears the results
            // so that none is left partial.
            if (progress.IsCancelled())
            {
                results.Clear();
                return false;
            }
            progress.PictureTested(index < total && matched[index]);
            progress.Advance(static_cast<std::int64_t>(++done));
        }
    }
    results.Append(pictures.MarkedInOrder(matched));
    return true;
}

} // namespace fotorake
