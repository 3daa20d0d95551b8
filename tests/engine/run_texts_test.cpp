/*
 * Checks the texts a run shows: the elapsed time and the statistics line.
 */
#include <gtest/gtest.h>

#include "engine/run_texts.h"

using namespace fotorake;

using namespace std::chrono_literals;

TEST(RunTexts, ElapsedHoursAreNotWrappedAtADay)
{
    EXPECT_EQ(ElapsedText(0ms), "0:00:00");
    EXPECT_EQ(ElapsedText(90'000s), "25:00:00");
    // 3,599,999 ms is 59 min 59.999 s, and the seconds are cut rather than rounded.
    EXPECT_EQ(ElapsedText(3'599'999ms), "0:59:59");
}

TEST(RunTexts, StatisticsAverageOverWholeSecondsAndZeroInTheFirst)
{
    RunFigures figures;
    figures.picturesDownloaded = 7;
    figures.pagesDownloaded = 2;
    figures.picturesQueued = 3;
    figures.pagesQueued = 4;
    EXPECT_EQ(RunStatisticsText(figures, 12.5, 999ms), "12.50KB AVG Speed:0.00KB/sec Downloaded:7/9 Queued:3/7");
    // 12.5 KB over the 4 whole seconds in 4999 ms is 3.125, printed as 3.12. Downloaded adds
    // pictures and pages for 7 of 9, and Queued gives 3 of 7.
    EXPECT_EQ(RunStatisticsText(figures, 12.5, 4'999ms), "12.50KB AVG Speed:3.12KB/sec Downloaded:7/9 Queued:3/7");
    EXPECT_EQ(RunStatisticsText({}, 0, 1s), "0.00KB AVG Speed:0.00KB/sec Downloaded:0/0 Queued:0/0");
}
