#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/search_criteria.h"

namespace fotorake
{

class PictureRecordList;
class ProfileList;
class SearchProgress;
struct PictureRecord;
struct ProfileRecord;

// The profile id behind an entry of the search dialog's profile list, which offers the profiles from the
// second record on; nullopt when there is no such entry.
[[nodiscard]] std::optional<std::int32_t> SearchProfileId(const ProfileList& profiles, std::int64_t entry);

// The criteria prepared once per search: the texts' match items and the profile, when one applies.
class PictureMatcher
{
public:
    PictureMatcher(const SearchCriteria& criteria, const ProfileRecord* profile);
    // Whether a record meets every criterion: not removed, checked when asked, both texts, the four
    // dates (strictly after or before) and the profile.
    [[nodiscard]] bool Matches(const PictureRecord& picture) const;

private:
    SearchCriteria criteria_;
    std::vector<std::string> urlItems_;
    std::vector<std::string> notesItems_;
    std::vector<std::string> fileNameItems_;
    const ProfileRecord* profile_;
};

// Fills `results` with copies of the matching records of `pictures`, in their current order. The profile
// is looked up by id; when it is gone the profile criterion is off. True when the search ran to the end;
// false when it was cancelled, which leaves the result list empty.
[[nodiscard]] bool SearchPictures(const PictureRecordList& pictures, PictureRecordList& results,
                                  const SearchCriteria& criteria, const ProfileList& profiles,
                                  std::optional<std::int32_t> profileId, SearchProgress& progress);

} // namespace fotorake
