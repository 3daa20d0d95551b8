/*
 * Checks the run progress text: ProgressLine builds one status line from ProgressFacts and fits it
 * to a column count by dropping whole trailing parts first, then cutting the first part.
 * GroupedNumber adds thousands commas and SpeedText turns a rate in kilobytes per second into B/s,
 * KB/s or MB/s. RunProgress in Lines mode is fed timed Update calls and must write a line every
 * ten seconds, adding the time left only when it can be known.
 */
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/progress_text.h"
#include "cli/run_progress.h"

using namespace fotorake;

namespace
{
// Worked figures: pages show 133 downloaded plus 2 errors = 135 out of 135 + 453 = 588. Pictures
// show 424 + 12 filtered + 3 duplicate = 439 out of 439 + 1079 = 1,518. 4.4 * 1024 KB/s prints as
// 4.4 MB/s and 3,400 ms as 00:03.
ProgressFacts Busy()
{
    ProgressFacts facts;
    RunFigures& f = facts.figures;
    f.pagesDownloaded = 133;
    f.pageErrors = 2;
    f.pagesQueued = 453;
    f.picturesDownloaded = 424;
    f.picturesFiltered = 12;
    f.duplicatePictures = 3;
    f.picturesQueued = 1079;
    f.activeConnections = 20;
    facts.connections = 20;
    facts.elapsed = std::chrono::milliseconds(3'400);
    facts.kilobytesPerSecond = 4.4 * 1024;
    return facts;
}
} // namespace

TEST(ProgressLine, ShowsTheFiguresAndGivesUpTheLastPartsFirstWhenNarrow)
{
    // Each "\xc2\xb7 " separator is a UTF-8 middle dot followed by a space and counts as two
    // columns, which brings the full line to 111 columns rather than its byte length.
    const std::string full = "pages 135/588 \xc2\xb7 pictures 439/1,518 (12 filtered, 3 duplicate) \xc2\xb7 4.4 MB/s "
                             "\xc2\xb7 00:03 \xc2\xb7 errors 2 \xc2\xb7 20/20 connections";
    EXPECT_EQ(ProgressLine(Busy(), 200), full);
    EXPECT_EQ(ColumnsOf(full), 111u);
    struct Case
    {
        std::size_t columns;
        std::string line;
    };
    // Width 110 drops the last part (connections), and 61 exactly fits the pages and pictures
    // parts. 20 keeps only "pages 135/588", and 8 cuts even that part to its first eight columns.
    const Case cases[] = {
        {111, full},
        {110, "pages 135/588 \xc2\xb7 pictures 439/1,518 (12 filtered, 3 duplicate) \xc2\xb7 4.4 MB/s \xc2\xb7 00:03 "
              "\xc2\xb7 errors 2"},
        {61, "pages 135/588 \xc2\xb7 pictures 439/1,518 (12 filtered, 3 duplicate)"},
        {20, "pages 135/588"},
        {8, "pages 13"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ProgressLine(Busy(), c.columns), c.line) << c.columns;
        EXPECT_LE(ColumnsOf(ProgressLine(Busy(), c.columns)), c.columns);
    }
}

TEST(ProgressLine, TellsTheTimeLeftOnlyWhenKnownAndLeavesOutEmptyBreakdowns)
{
    ProgressFacts facts;
    facts.connections = 5;
    // 3,723,000 ms is 3723 s, or 1 h 2 min 3 s; once hours are shown they take no leading zero.
    facts.elapsed = std::chrono::milliseconds(3'723'000);
    EXPECT_EQ(ProgressLine(facts, 200),
              "pages 0/0 \xc2\xb7 pictures 0/0 \xc2\xb7 0 B/s \xc2\xb7 1:02:03 \xc2\xb7 errors 0 "
              "\xc2\xb7 0/5 connections");
    // 95 seconds left prints as 01:35 after the elapsed time. Without `left` that part is absent.
    facts.left = std::chrono::seconds(95);
    EXPECT_NE(ProgressLine(facts, 200).find("1:02:03, about 01:35 left"), std::string::npos);
}

TEST(ProgressLine, NumbersAndSpeeds)
{
    EXPECT_EQ(GroupedNumber(0), "0");
    EXPECT_EQ(GroupedNumber(999), "999");
    EXPECT_EQ(GroupedNumber(1000), "1,000");
    EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
    EXPECT_EQ(SpeedText(0.5), "512 B/s");
    EXPECT_EQ(SpeedText(820), "820 KB/s");
    EXPECT_EQ(SpeedText(2048), "2.0 MB/s");
}

// Without a terminal a line comes every ten seconds; the time left only once the pages are done and the
// pictures to fetch have stopped growing, from the rate of the last seconds.
TEST(RunProgress, LinesEveryTenSecondsWithTheTimeLeftOnlyWhenItCanBeKnown)
{
    for (const bool pagesLeft : {false, true})
    {
        std::ostringstream err;
        RunProgress progress(err, RunProgress::Mode::Lines, false, 4);
        const auto start = std::chrono::steady_clock::now();
        // 206 updates a tenth of a second apart cover 0 to 20.5 s, so the ten-second marks at 10 s
        // and 20 s both fall inside.
        for (int tenth = 0; tenth <= 205; ++tenth)
        {
            RunFigures figures;
            figures.pagesDownloaded = 1;
            figures.pagesQueued = pagesLeft ? 1 : 0;
            figures.picturesDownloaded = tenth / 10; // one a second
            // Downloaded plus queued always totals 40, so the picture count has stopped growing.
            figures.picturesQueued = 40 - figures.picturesDownloaded;
            progress.Update(figures, 1.0, start + std::chrono::milliseconds(tenth * 100), {}, {});
        }
        const std::string text = err.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
        // With a page still queued the time left is unknown and must never be printed.
        if (pagesLeft)
            EXPECT_EQ(text.find("left"), std::string::npos) << text;
        else
        {
            // At 10 s: 10 of 40 pictures at one a second leaves 30 to go, so about 00:30 left; at
            // 20 s the same rate leaves 00:20.
            EXPECT_NE(text.find("pictures 10/40 \xc2\xb7 1 KB/s \xc2\xb7 00:10, about 00:30 left"), std::string::npos)
                << text;
            EXPECT_NE(text.find("00:20, about 00:20 left"), std::string::npos) << text;
        }
    }
}
