/*
 * Tests the search path: MatchItems splits a criterion into lower-cased items, MatchText and
 * MatchProfile test one record, and SearchPictures runs those checks over a source list into a
 * results list while reporting progress. The search helper runs SearchPictures on a fresh list
 * with a RecordingSearch double and checks that every input picture is reported as matched or
 * unmatched exactly once. Separate tests cover how the criteria are stored and reloaded under the
 * SEARCH section, when a search has anything to do, how texts are cut, and how LocalMidnight turns
 * a date string into a time.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/match_items.h"
#include "library/match_profile.h"
#include "library/picture_search.h"
#include "library/search_criteria.h"
#include "model/picture_record_list.h"
#include "model/profile_defaults.h"
#include "model/profile_list.h"
#include "platform/settings_store.h"
#include "tests/library/picture_fixture.h"
#include "tests/support/progress_doubles.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
using Ids = std::vector<std::uint32_t>;
using Items = std::vector<std::string>;

// A profile list with the root profile and, optionally, user profiles.
ProfileList Profiles(std::vector<ProfileRecord> userProfiles = {})
{
    ProfileList profiles;
    // The built-in root profile has to land at index 0. User profiles follow it at positive
    // indexes, each given id 1 before it is added.
    EXPECT_EQ(profiles.AddProfile(BuiltInRootProfile()), 0);
    for (ProfileRecord& profile : userProfiles)
    {
        profile.id = 1;
        EXPECT_GT(profiles.AddProfile(profile), 0);
    }
    return profiles;
}

Ids Search(const std::vector<PictureRecord>& pictures, const SearchCriteria& criteria,
           const ProfileList& profiles = Profiles(), std::optional<std::int32_t> profileId = std::nullopt)
{
    PictureRecordList list;
    list.Append(pictures);
    PictureRecordList results;
    RecordingSearch progress;
    // Results count as matched, so the results size and the matched count must agree, and matched
    // plus unmatched must equal the number of pictures passed in.
    EXPECT_TRUE(SearchPictures(list, results, criteria, profiles, profileId, progress));
    EXPECT_EQ(progress.matched, static_cast<std::int64_t>(results.Size()));
    EXPECT_EQ(progress.matched + progress.unmatched, static_cast<std::int64_t>(pictures.size()));
    return OrderOf(results);
}

PictureRecord WithReferrer(std::uint32_t id, std::string referrer)
{
    PictureRecord picture = MakePicture(id);
    picture.referrer = std::move(referrer);
    return picture;
}
} // namespace

TEST(MatchItems, SplitsLowerCasedTextAtSemicolons)
{
    struct Case
    {
        std::string text;
        Items items;
    };
    // This builds 130 items, two more than MatchItems keeps.
    std::string many;
    for (int i = 0; i < 130; ++i)
        many += "x" + std::to_string(i) + ";";
    // A leading or doubled semicolon yields empty items, but a single trailing one does not. Bytes
    // above 0x7F are left as they are, so only ASCII letters are lowered.
    const Case cases[] = {
        {"", {}},
        {"Photo;GALLERY", {"photo", "gallery"}},
        {";abc", {"", "abc"}},
        {"abc;", {"abc"}},
        {";;", {"", ""}},
        {"A", {"a"}},
        {"\xC3\x89t\xC3\xA9", {"\xC3\x89t\xC3\xA9"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchItems(c.text), c.items) << c.text;
    const Items capped = MatchItems(many);
    ASSERT_EQ(capped.size(), 128u);
    // The cap keeps the first 128 items, x0 to x127, and drops the rest.
    EXPECT_EQ(capped.back(), "x127");
}

TEST(MatchText, TestsEachItemAsASubstringIgnoringLetterCase)
{
    struct Case
    {
        std::string criterion;
        std::string record;
        int match;
    };
    // No items matches anything, and one matching item is enough. An empty item matches any
    // non-empty record, as ";zzz" shows, but an empty record matches no item.
    const Case cases[] = {
        {"", "", 1},
        {"", "anything", 1},
        {"photo", "", 0},
        {";", "", 0},
        {";", "x", 1},
        {";zzz", "http://h/", 1},
        {"Photo;GALLERY", "http://h/PHOTOS/", 1},
        {"Photo;GALLERY", "http://h/my-Gallery", 1},
        {"Photo;GALLERY", "http://h/pics", 0},
        {"a;b", "ccc", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchText(c.record, MatchItems(c.criterion)), c.match) << c.criterion << " in " << c.record;
}

TEST(SearchPictures, TestsPageAddressFileNameAndNotesTexts)
{
    std::vector<PictureRecord> pictures = {WithReferrer(1, "http://h/Photo/"), WithReferrer(2, ""),
                                           WithReferrer(3, "http://h/gallery"), WithReferrer(4, "http://h/other")};
    CopyToField(pictures[3].notes, "Sunset GALLERY");
    SearchCriteria url;
    url.url = "Photo;GALLERY";
    // "Photo;GALLERY" matches 1 and 3 whatever their case. 2 has no address, and 4's address lacks
    // both items even though its notes contain "GALLERY".
    EXPECT_EQ(Search(pictures, url), (Ids{1, 3}));
    url.url = ";";
    // ";" is a single empty item, so every picture with a non-empty address matches.
    EXPECT_EQ(Search(pictures, url), (Ids{1, 3, 4}));
    SearchCriteria notes;
    notes.notes = "gallery";
    EXPECT_EQ(Search(pictures, notes), (Ids{4}));
    // The file name is the picture's own, not its page's: "photo" in a page address does not count.
    CopyToField(pictures[0].fileName, "beach.jpg");
    CopyToField(pictures[1].fileName, "Photo-12.JPG");
    CopyToField(pictures[2].fileName, "photo.png");
    SearchCriteria fileName;
    fileName.fileName = "photo;.gif";
    // Only 2 and 3 have "photo" in their file names. Adding an address criterion then keeps just
    // 3, so filled criteria must all hold.
    EXPECT_EQ(Search(pictures, fileName), (Ids{2, 3}));
    fileName.url = "gallery";
    EXPECT_EQ(Search(pictures, fileName), (Ids{3}));
}

TEST(SearchPictures, SkipsRemovedPicturesAndFindsCheckedOnesWhenAsked)
{
    const std::vector<PictureRecord> pictures = {WithState(MakePicture(1), kPictureChecked), MakePicture(2),
                                                 WithState(MakePicture(3), kPictureRemoved),
                                                 WithState(MakePicture(4), kPictureChecked)};
    SearchCriteria criteria;
    // Removed picture 3 is left out even without criteria.
    EXPECT_EQ(Search(pictures, criteria), (Ids{1, 2, 4}));
    criteria.onlyChecked = true;
    EXPECT_EQ(Search(pictures, criteria), (Ids{1, 4}));
}

TEST(SearchPictures, ComparesDatesStrictly)
{
    const std::time_t midnight = *LocalMidnight("2024-03-05");
    auto dated = [midnight](std::uint32_t id, std::time_t offset)
    {
        PictureRecord picture = MakePicture(id);
        // Offsets run in opposite directions for the two dates, so each of the four criteria picks
        // a different single picture.
        picture.fileDate = static_cast<std::int32_t>(midnight + offset);
        picture.downloadTime = static_cast<std::int32_t>(midnight - offset);
        return picture;
    };
    const std::vector<PictureRecord> pictures = {dated(1, 0), dated(2, 1), dated(3, -1)};
    struct Case
    {
        // A member pointer lets one loop set each date criterion in turn on an otherwise empty
        // SearchCriteria.
        std::optional<std::time_t> SearchCriteria::*date;
        Ids ids;
    };
    // Picture 1 lies exactly at midnight and is matched by none of the four, so "after" and
    // "before" both exclude the boundary.
    const Case cases[] = {
        {&SearchCriteria::createdAfter, {2}},
        {&SearchCriteria::createdBefore, {3}},
        {&SearchCriteria::downloadedAfter, {3}},
        {&SearchCriteria::downloadedBefore, {2}},
    };
    for (const Case& c : cases)
    {
        SearchCriteria criteria;
        criteria.*c.date = midnight;
        EXPECT_EQ(Search(pictures, criteria), c.ids);
    }
}

TEST(SearchPictures, AppliesTheChosenProfileOnlyWhileItExists)
{
    ProfileRecord small = DefaultProfile();
    small.maxWidth = 100;
    const ProfileList profiles = Profiles({small});
    auto picture = [](std::uint32_t id, std::uint8_t type, std::int32_t width)
    {
        PictureRecord p = MakePicture(id);
        p.type = type;
        p.width = width;
        return p;
    };
    const std::vector<PictureRecord> pictures = {picture(1, 5, 50), picture(2, 5, 500), picture(3, 0, 500)};
    const auto id = SearchProfileId(profiles, 0);
    ASSERT_TRUE(id);
    // The profile's maxWidth of 100 drops 2 (width 500) but keeps 1 (width 50) and 3, whose type 0
    // passes any profile.
    EXPECT_EQ(Search(pictures, {}, profiles, id), (Ids{1, 3}));
    // An id no profile has applies no limits, so all three match.
    EXPECT_EQ(Search(pictures, {}, profiles, 999), (Ids{1, 2, 3}));
    // SearchProfileId gives an id for entry 0 only when a user profile exists. Entry 1 is beyond
    // the single user profile.
    EXPECT_FALSE(SearchProfileId(profiles, 1));
    EXPECT_FALSE(SearchProfileId(Profiles(), 0));
}

TEST(SearchPictures, CancellingLeavesAnEmptyResultList)
{
    PictureRecordList list;
    for (std::uint32_t id = 1; id <= 3000; ++id)
        list.Append(MakePicture(id));
    PictureRecordList results;
    results.Append(MakePicture(77));
    RecordingSearch progress;
    // Cancelling after 2500 of 3000 pictures has to return false and empty the results, including
    // record 77, which was there before the search.
    progress.cancelAfter = 2500;
    EXPECT_FALSE(SearchPictures(list, results, {}, Profiles(), std::nullopt, progress));
    EXPECT_EQ(results.Size(), 0u);
    EXPECT_EQ(progress.captions, std::vector<std::string>{"Searching pictures..."});
    EXPECT_EQ(progress.totals, std::vector<std::int64_t>{3000});
    EXPECT_EQ(progress.lastDone, 2500);
}

TEST(SearchPictures, ResultsNeedSortingAndKeepTheProjectOrder)
{
    PictureRecordList list;
    list.Append(std::vector<PictureRecord>{Named(MakePicture(1), "b"), Named(MakePicture(2), "a")});
    list.SortBy(kSortName, true);
    PictureRecordList results;
    RecordingSearch progress;
    ASSERT_TRUE(SearchPictures(list, results, {}, Profiles(), std::nullopt, progress));
    // The results follow the source list's current order after the name sort, 2 then 1, and still
    // report that a sort is pending.
    EXPECT_EQ(OrderOf(results), (Ids{2, 1}));
    EXPECT_TRUE(results.NeedsSort());
}

TEST(MatchProfile, TestsLimitsAndTheKindSwitch)
{
    ProfileRecord profile = DefaultProfile();
    profile.minWidth = 10;
    profile.maxWidth = 1000;
    profile.minHeight = 10;
    profile.minDepth = 8;
    profile.maxDepth = 24;
    profile.minSize = 100;
    profile.maxSize = 100000;
    profile.minDpi = 72;
    profile.maxDpi = 300;
    profile.getGif = 1;
    profile.onlyAnimatedGif = 1;
    profile.getJpg = 1;
    profile.getPng = 0;
    profile.getAvi = 1;
    auto picture = [](std::uint8_t type)
    {
        PictureRecord p = MakePicture(1);
        p.type = type;
        p.width = 100;
        p.height = 100;
        p.depth = 24;
        p.size = 5000;
        p.dpi = 96;
        // The base picture has type 5 and values inside every limit set above, so each case
        // changes only one field from a matching record.
        p.frames = 1;
        return p;
    };
    struct Case
    {
        const char* name;
        void (*change)(PictureRecord&);
        int match;
    };
    // A negative width fails the 1000 maximum, which points to an unsigned comparison. A size or
    // dpi of 0 passes as unknown. Type 4 with one frame fails onlyAnimatedGif, and two frames
    // pass. Types 0 and 14 pass even with values outside the limits.
    const Case cases[] = {
        {"within every limit", [](PictureRecord&) {}, 1},
        {"too narrow", [](PictureRecord& p) { p.width = 9; }, 0},
        {"too wide", [](PictureRecord& p) { p.width = 1001; }, 0},
        {"negative width is a huge one", [](PictureRecord& p) { p.width = -5; }, 0},
        {"too low", [](PictureRecord& p) { p.height = 9; }, 0},
        {"any height without a maximum", [](PictureRecord& p) { p.height = 90000; }, 1},
        {"too few bits", [](PictureRecord& p) { p.depth = 4; }, 0},
        {"too many bits", [](PictureRecord& p) { p.depth = 32; }, 0},
        {"too small", [](PictureRecord& p) { p.size = 99; }, 0},
        {"size unknown", [](PictureRecord& p) { p.size = 0; }, 1},
        {"too large", [](PictureRecord& p) { p.size = 100001; }, 0},
        {"too coarse", [](PictureRecord& p) { p.dpi = 71; }, 0},
        {"resolution unknown", [](PictureRecord& p) { p.dpi = 0; }, 1},
        {"too fine", [](PictureRecord& p) { p.dpi = 301; }, 0},
        {"still GIF when only animated ones", [](PictureRecord& p) { p.type = 4; }, 0},
        {"animated GIF",
         [](PictureRecord& p)
         {
             p.type = 4;
             p.frames = 2;
         },
         1},
        {"PNG switched off", [](PictureRecord& p) { p.type = 9; }, 0},
        {"AVI switched on", [](PictureRecord& p) { p.type = 2; }, 1},
        {"MOV never", [](PictureRecord& p) { p.type = 6; }, 0},
        {"type 0 passes anything",
         [](PictureRecord& p)
         {
             p.type = 0;
             p.width = 1;
         },
         1},
        {"WebP taken by a profile from before it", [](PictureRecord& p) { p.type = 11; }, 1},
        {"AVIF taken by a profile from before it", [](PictureRecord& p) { p.type = 12; }, 1},
        {"SVG left out by a profile from before it", [](PictureRecord& p) { p.type = 13; }, 0},
        {"type 14 passes anything",
         [](PictureRecord& p)
         {
             p.type = 14;
             p.depth = 1;
         },
         1},
    };
    for (const Case& c : cases)
    {
        PictureRecord p = picture(5);
        c.change(p);
        EXPECT_EQ(MatchProfile(p, profile), c.match) << c.name;
    }
}

TEST(SearchCriteria, RemembersEveryCriterionUnderSearch)
{
    TempDir dir;
    IniSettingsStore settings(dir / "Fotorake.conf");
    // With nothing stored, the loaded criteria equal a default SearchCriteria.
    EXPECT_EQ(LoadSearchCriteria(settings), SearchCriteria{});
    SearchCriteria criteria;
    criteria.url = "photo;gallery";
    criteria.notes = "sunset";
    criteria.fileName = "beach";
    criteria.profileEntry = 2;
    criteria.createdAfter = 1000;
    criteria.downloadedBefore = 2000;
    criteria.onlyChecked = true;
    StoreSearchCriteria(settings, criteria);
    // Flush writes the file, so a second store opened on the same path reads back what the first
    // wrote.
    ASSERT_TRUE(settings.Flush());
    IniSettingsStore reread(dir / "Fotorake.conf");
    EXPECT_EQ(LoadSearchCriteria(reread), criteria);
    struct Key
    {
        const char* key;
        const char* value;
    };
    // Dates left unset are written as "0", and onlyChecked is written as "1".
    const Key keys[] = {{"URL", "photo;gallery"}, {"NOTE", "sunset"},      {"FILENAME", "beach"},
                        {"PROFILE", "2"},         {"CREATEAFTER", "1000"}, {"CREATEBEFORE", "0"},
                        {"DOWNAFTER", "0"},       {"DOWNBEFORE", "2000"},  {"ONLYCHECKED", "1"}};
    for (const Key& k : keys)
        EXPECT_EQ(reread.GetString("SEARCH", k.key, "(missing)"), k.value) << k.key;
    reread.Set("SEARCH", "CREATEAFTER", "-5");
    // A negative stored date loads as no date at all.
    EXPECT_FALSE(LoadSearchCriteria(reread).createdAfter);
}

TEST(SearchCriteria, AsksForSomethingToSearchUnlessNoProfileCanBeChosen)
{
    SearchCriteria nothing;
    // With two profile entries to choose from, empty criteria count as nothing to search. With
    // none, they are accepted.
    EXPECT_FALSE(SearchCriteriaGiven(nothing, 2));
    EXPECT_TRUE(SearchCriteriaGiven(nothing, 0));
    SearchCriteria secondProfile;
    secondProfile.profileEntry = 1;
    // Choosing profile entry 1, checking only checked pictures, or giving a file name each counts
    // as a criterion.
    EXPECT_TRUE(SearchCriteriaGiven(secondProfile, 2));
    SearchCriteria checked;
    checked.onlyChecked = true;
    EXPECT_TRUE(SearchCriteriaGiven(checked, 2));
    SearchCriteria fileName;
    fileName.fileName = "x";
    EXPECT_TRUE(SearchCriteriaGiven(fileName, 2));
    // Nothing filled in and no user profile: every visible picture matches.
    EXPECT_EQ(Search({MakePicture(1), WithState(MakePicture(2), kPictureRemoved), MakePicture(3)}, nothing),
              (Ids{1, 3}));
}

TEST(SearchCriteria, CutsTextsAtACharacterBoundary)
{
    const std::string text = std::string(255, 'a') + "\xC3\xA9";
    // 255 'a' bytes followed by a two-byte sequence come back as just the 255 bytes, so the
    // sequence is dropped whole rather than split.
    EXPECT_EQ(CutSearchText(text), std::string(255, 'a'));
    EXPECT_EQ(CutSearchText("short"), "short");
}

TEST(LocalMidnight, IsMidnightStandardTimeOfExistingDays)
{
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    // TZ is saved before being changed, and restored afterwards with tzset, so later tests see the
    // original zone.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // Winter: midnight CET is 23:00 UTC the day before. Summer: daylight saving time is taken as off, so
    // the value is 00:00 CET, which is 01:00 local summer time.
    EXPECT_EQ(LocalMidnight("2024-01-15"), std::optional<std::time_t>(1705273200));
    EXPECT_EQ(LocalMidnight("2024-07-01"), std::optional<std::time_t>(1719788400));
    // Impossible days and months, a two-digit year, the wrong separator, an extra digit and an
    // empty string all give no value.
    for (const char* bad : {"2024-02-30", "2024-13-01", "2024-00-10", "24-01-01", "2024/01/01", "2024-1-015", ""})
        EXPECT_FALSE(LocalMidnight(bad)) << bad;
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
