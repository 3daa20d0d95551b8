/*
 * Checks ComputeProjectFigures and HostOfAddress. ComputeProjectFigures puts pictures into bars by
 * kind, site and download day, lists the largest pictures, and counts error log rows by their
 * error text. HostOfAddress picks the site out of a referrer. Pictures are built by a helper that
 * sets the name, size, referrer and time. The expected bars show that removed pictures are left
 * out and that missing values fall into "unknown" bars.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/picture_kind.h"
#include "library/project_figures.h"
#include "tests/library/picture_fixture.h"

using namespace fotorake;

namespace
{
// Noon UTC of 2024-03-01, so that the local date is the same in every time zone within eleven hours.
constexpr std::int32_t kFirstMarchNoon = 1'709'294'400;
constexpr std::int32_t kDay = 86'400;

// Width is id * 10 and height is 7, so each largest-list entry can be matched to its picture by
// its width.
PictureRecord Picture(std::uint32_t id, std::uint8_t type, std::int32_t size, std::string referrer,
                      std::int32_t downloadTime)
{
    PictureRecord picture = Named(MakePicture(id), "p" + std::to_string(id) + ".jpg");
    picture.type = type;
    picture.size = size;
    picture.referrer = std::move(referrer);
    picture.downloadTime = downloadTime;
    picture.width = static_cast<std::int32_t>(id) * 10;
    picture.height = 7;
    return picture;
}

// The rows differ only in their fourth value, the error text.
ErrorLogTable LogWithErrors(const std::vector<std::string>& errors)
{
    ErrorLogTable log;
    for (const std::string& error : errors)
        log.rows.push_back({"http://a.example/x.png", "Picture", "", error, "1", ""});
    return log;
}

TEST(ProjectFigures, GroupsPicturesByKindSiteAndDayWithoutRemovedOnes)
{
    PictureRecordList list;
    // A PNG with two frames is counted under APNG, not PNG.
    PictureRecord animated = Picture(3, kKindPng, 500, "http://b.example/", kFirstMarchNoon + kDay);
    animated.frames = 2;
    list.Append(std::vector<PictureRecord>{
        Picture(1, kKindJpg, 1000, "http://a.example/p.html", kFirstMarchNoon),
        Picture(2, kKindJpg, 3000, "https://User@A.Example:8080/q?x=1", kFirstMarchNoon + 60),
        animated,
        WithState(Picture(4, kKindGif, 9000, "http://a.example/", kFirstMarchNoon), kPictureRemoved),
        Picture(5, 0, 10, "", 0),
    });

    const ProjectFigures figures = ComputeProjectFigures(list, {});

    // Picture 4 is removed and left out. Picture 5 has no kind, referrer or time, so it lands in
    // "unknown" in all three groupings.
    EXPECT_EQ(figures.byKind, (std::vector<FigureBar>{{"JPG", 2, 4000}, {"APNG", 1, 500}, {"unknown", 1, 10}}));
    // The second referrer has a user, upper case and a port, but gives the same site as the first,
    // so a.example has 1000 + 3000 bytes.
    EXPECT_EQ(figures.bySite,
              (std::vector<FigureBar>{{"a.example", 2, 4000}, {"b.example", 1, 500}, {"unknown", 1, 10}}));
    EXPECT_EQ(figures.byDay,
              (std::vector<FigureBar>{{"2024-03-01", 2, 4000}, {"2024-03-02", 1, 500}, {"unknown", 1, 10}}));
    std::vector<std::uint32_t> largest;
    for (const LargePicture& picture : figures.largest)
        largest.push_back(picture.id);
    // Largest first by bytes: 3000, 1000, 500, 10.
    EXPECT_EQ(largest, (std::vector<std::uint32_t>{2, 1, 3, 5}));
    // The entry keeps the referrer exactly as written, not just its host.
    EXPECT_EQ(figures.largest.front(), (LargePicture{2, "p2.jpg", "https://User@A.Example:8080/q?x=1", 3000, 20, 7}));
    EXPECT_TRUE(figures.byError.empty());
}

TEST(ProjectFigures, ManySitesAndDaysShareABarAndOnlyTheLargestAreListed)
{
    PictureRecordList list;
    std::uint32_t id = 0;
    // Site n has n + 1 pictures, on days 0 ... 39, each of a size that ranks it.
    for (int site = 0; site < 12; ++site)
        for (int picture = 0; picture <= site; ++picture, ++id)
            list.Append(Picture(id + 1, kKindJpg, static_cast<std::int32_t>(id + 1),
                                "http://site" + std::to_string(site) + ".example/",
                                kFirstMarchNoon + static_cast<std::int32_t>(id % 40) * kDay));

    // 78 pictures (1 + 2 + ... + 12) with sizes 1 to 78, spread over 40 days from 2024-03-01 to
    // 2024-04-09.
    const ProjectFigures figures = ComputeProjectFigures(list, {});

    ASSERT_EQ(figures.bySite.size(), ProjectFigures::kMostSites + 1);
    EXPECT_EQ(figures.bySite.front().label, "site11.example");
    EXPECT_EQ(figures.bySite.front().pictures, 12);
    // Sites 0 and 1: one picture and two.
    EXPECT_EQ(figures.bySite.back(), (FigureBar{"other sites", 3, 1 + 2 + 3}));

    ASSERT_EQ(figures.byDay.size(), ProjectFigures::kMostDays + 1);
    // Days 0 to 8 fold into "earlier"; day 9, 2024-03-10, is the oldest day with its own bar.
    EXPECT_EQ(figures.byDay.front().label, "earlier");
    EXPECT_EQ(figures.byDay[1].label, "2024-03-10");
    EXPECT_EQ(figures.byDay.back().label, "2024-04-09");
    std::int64_t pictures = 0;
    for (const FigureBar& day : figures.byDay)
        pictures += day.pictures;
    // Folding days together still counts every picture.
    EXPECT_EQ(pictures, 78);

    ASSERT_EQ(figures.largest.size(), ProjectFigures::kLargestCount);
    EXPECT_EQ(figures.largest.front().bytes, 78);
    // Here the kLargestCount entries run down from 78 to 69 bytes.
    EXPECT_EQ(figures.largest.back().bytes, 69);
}

TEST(ProjectFigures, CountsTheErrorLogRowsByError)
{
    const ProjectFigures figures = ComputeProjectFigures(
        PictureRecordList{}, LogWithErrors({"404:Not Found", "Timed out", "404:Not Found", "", "404:Not Found"}));
    // An empty error text is counted as "unknown".
    EXPECT_EQ(figures.byError, (std::vector<ErrorKindCount>{{"404:Not Found", 3}, {"Timed out", 1}, {"unknown", 1}}));
}

TEST(ProjectFigures, HostOfAddressTakesOnlyTheHostOfWebAddresses)
{
    // The scheme matches in any case. The user, port, path, query and fragment are cut off and the
    // host is lowered; a bracketed host keeps its brackets. Other schemes and text that is not an
    // address give an empty host.
    const std::pair<const char*, const char*> cases[] = {
        {"HTTP://User:pw@Host.Example:81/x", "host.example"},
        {"https://[::1]:8080/page", "[::1]"},
        {"http://h?q=1", "h"},
        {"http://h#top", "h"},
        {"ftp://files.example/", ""},
        {"no address", ""},
        {"", ""},
    };
    for (const auto& [address, host] : cases)
        EXPECT_EQ(HostOfAddress(address), host) << address;
}
} // namespace
