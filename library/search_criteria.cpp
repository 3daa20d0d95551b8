/*
 * Keeps the picture search's criteria in the settings section "SEARCH" and checks them before a
 * search. Texts are cut to the length limit on every load, and a date that is not set is stored as
 * 0. LocalMidnight turns a day, given as numbers or as "YYYY-MM-DD", into its local midnight time,
 * and refuses days that do not exist. SearchCriteriaGiven decides whether the dialog's criteria
 * are enough to close it with OK.
 */
#include "library/search_criteria.h"

#include <charconv>

#include "platform/settings_store.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
constexpr const char* kSection = "SEARCH";

std::optional<std::time_t> StoredDate(const SettingsStore& settings, const char* key)
{
    // Any value of 0 or less reads as not set, so a stored time at or before the epoch is lost.
    const std::int64_t value = settings.GetInt(kSection, key, 0);
    if (value <= 0)
        return std::nullopt;
    return static_cast<std::time_t>(value);
}

void StoreDate(SettingsStore& settings, const char* key, const std::optional<std::time_t>& date)
{
    settings.SetInt(kSection, key, date ? static_cast<std::int64_t>(*date) : 0);
}

bool ReadNumber(std::string_view text, int& value)
{
    // The number must use up the whole text: "2a" fails, and so does "+5", since from_chars takes
    // no plus sign.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}
} // namespace

SearchCriteria LoadSearchCriteria(const SettingsStore& settings)
{
    SearchCriteria criteria;
    // The texts are cut when loaded as well, so an overlong stored value never reaches the
    // criteria.
    criteria.url = CutSearchText(settings.GetString(kSection, "URL", ""));
    criteria.notes = CutSearchText(settings.GetString(kSection, "NOTE", ""));
    criteria.fileName = CutSearchText(settings.GetString(kSection, "FILENAME", ""));
    // The profile entry is read as stored; nothing here checks it against the number of entries.
    criteria.profileEntry = settings.GetInt(kSection, "PROFILE", 0);
    criteria.createdAfter = StoredDate(settings, "CREATEAFTER");
    criteria.createdBefore = StoredDate(settings, "CREATEBEFORE");
    criteria.downloadedAfter = StoredDate(settings, "DOWNAFTER");
    criteria.downloadedBefore = StoredDate(settings, "DOWNBEFORE");
    criteria.onlyChecked = settings.GetInt(kSection, "ONLYCHECKED", 0) != 0;
    return criteria;
}

void StoreSearchCriteria(SettingsStore& settings, const SearchCriteria& criteria)
{
    settings.Set(kSection, "URL", criteria.url);
    settings.Set(kSection, "NOTE", criteria.notes);
    settings.Set(kSection, "FILENAME", criteria.fileName);
    settings.SetInt(kSection, "PROFILE", criteria.profileEntry);
    StoreDate(settings, "CREATEAFTER", criteria.createdAfter);
    StoreDate(settings, "CREATEBEFORE", criteria.createdBefore);
    StoreDate(settings, "DOWNAFTER", criteria.downloadedAfter);
    StoreDate(settings, "DOWNBEFORE", criteria.downloadedBefore);
    settings.SetInt(kSection, "ONLYCHECKED", criteria.onlyChecked ? 1 : 0);
}

std::string CutSearchText(std::string_view text)
{
    // The cut is at the length Utf8CutLength allows for kMaxTextLength, so a multi-byte character
    // is never split.
    return std::string(text.substr(0, Utf8CutLength(text, SearchCriteria::kMaxTextLength)));
}

std::optional<std::time_t> LocalMidnight(int year, int month, int day)
{
    // A rough range check only: a 31st in a shorter month passes here and is caught after mktime.
    // Years before 1900 are refused, so tm_year never goes negative.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900)
        return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    // mktime reads the fields as standard time, even on a summer day.
    local.tm_isdst = 0;
    const std::time_t when = std::mktime(&local);
    // mktime moves a 31st of a shorter month on to the next month: such a day does not exist.
    if (when == static_cast<std::time_t>(-1) || local.tm_mday != day || local.tm_mon != month - 1)
        return std::nullopt;
    return when;
}

std::optional<std::time_t> LocalMidnight(std::string_view isoDate)
{
    // Only the exact ten-character form is accepted, so a one-digit month or day is refused.
    if (isoDate.size() != 10 || isoDate[4] != '-' || isoDate[7] != '-')
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    if (!ReadNumber(isoDate.substr(0, 4), year) || !ReadNumber(isoDate.substr(5, 2), month) ||
        !ReadNumber(isoDate.substr(8, 2), day))
        return std::nullopt;
    return LocalMidnight(year, month, day);
}

bool SearchCriteriaGiven(const SearchCriteria& criteria, std::size_t profileEntryCount)
{
    const bool nothingGiven = criteria.url.empty() && criteria.fileName.empty() && criteria.notes.empty() &&
                              !criteria.createdAfter && !criteria.createdBefore && !criteria.downloadedAfter &&
                              !criteria.downloadedBefore && !criteria.onlyChecked;
    // Example: all fields empty, 3 profile entries and profileEntry 0 give false. The same
    // criteria with no profile entries, or with profileEntry 1, give true.
    return !(nothingGiven && profileEntryCount > 0 && criteria.profileEntry == 0);
}

} // namespace fotorake
