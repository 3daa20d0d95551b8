#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace fotorake
{

class SettingsStore;

// What a picture search looks for. Remembered in the settings section "SEARCH", where a date that is not
// set is stored as 0.
struct SearchCriteria
{
    // The two texts are cut to 256 bytes, at a character boundary.
    static constexpr std::size_t kMaxTextLength = 256;

    std::string url;      // tested against the address of the page the picture was found on
    std::string fileName; // tested against the picture's own file name
    std::string notes;
    std::int64_t profileEntry = 0; // index into the profile entries (the profiles after the root one)
    std::optional<std::time_t> createdAfter;
    std::optional<std::time_t> createdBefore;
    std::optional<std::time_t> downloadedAfter;
    std::optional<std::time_t> downloadedBefore;
    bool onlyChecked = false;

    bool operator==(const SearchCriteria&) const = default;
};

// The remembered criteria; a stored date of 0 or less reads as not set.
[[nodiscard]] SearchCriteria LoadSearchCriteria(const SettingsStore& settings);
void StoreSearchCriteria(SettingsStore& settings, const SearchCriteria& criteria);

// A search text as the edit field keeps it: at most 256 bytes, never half a character.
[[nodiscard]] std::string CutSearchText(std::string_view text);

// The time value of a chosen day: midnight local time, with daylight saving time taken as off. nullopt
// for a day that does not exist.
[[nodiscard]] std::optional<std::time_t> LocalMidnight(int year, int month, int day);
// The same for a "YYYY-MM-DD" text; nullopt when it is not one.
[[nodiscard]] std::optional<std::time_t> LocalMidnight(std::string_view isoDate);

// Shown when the search is asked for with nothing to look for.
inline constexpr std::string_view kNoSearchOptionsMessage = "Please input some search options.";

// Whether the criteria dialog may be closed with OK: not when both texts are empty, no date is set,
// only-checked is off and the first of at least one profile entry is selected. With no profile entries
// nothing is selected, so the empty search is accepted and matches every picture.
[[nodiscard]] bool SearchCriteriaGiven(const SearchCriteria& criteria, std::size_t profileEntryCount);

} // namespace fotorake
