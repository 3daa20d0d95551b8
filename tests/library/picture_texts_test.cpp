/*
 * Checks how picture sizes become kilobyte text and how download times become local date and
 * minute.
 */
#include <ctime>

#include <gtest/gtest.h>

#include "library/picture_texts.h"
#include "tests/support/scoped_environment.h"

using namespace fotorake;

TEST(PictureTexts, SizeIsKilobytesPlusOneWithThousandsCommas)
{
    // Positive sizes give size / 1024 + 1, so 1023 gives 1KB and 1,000,000 gives 977KB; zero and
    // negative sizes give 0KB.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0KB"},
        {-5, "0KB"},
        {1, "1KB"},
        {1023, "1KB"},
        {1024, "2KB"},
        {1'000'000, "977KB"},
        {2'000'000, "1,954KB"},
        {2'000'000'000, "1,953,126KB"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(PictureSizeText(size), text) << size;
}

TEST(PictureTexts, TimeIsLocalMinutes)
{
    {
        const ScopedEnvironment utc("TZ", "UTC");
        // tzset makes the C library reread TZ before formatting.
        tzset();
        EXPECT_EQ(PictureTimeText(0), "1970-01-01 00:00");
        EXPECT_EQ(PictureTimeText(1'700'000'059), "2023-11-14 22:14");
        const ScopedEnvironment tokyo("TZ", "Asia/Tokyo");
        tzset();
        EXPECT_EQ(PictureTimeText(1'700'000'059), "2023-11-15 07:14");
    }
    // Rereads the restored TZ so later tests format in their original zone.
    tzset();
}
