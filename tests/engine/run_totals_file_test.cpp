/*
 * Checks that run totals written by WriteRunTotalsFile read back whole, and which texts and files
 * the reader refuses. Each text starts with a header line that carries a version. Names the reader
 * does not know are skipped, and names that are missing read as zero.
 */
#include <gtest/gtest.h>

#include "engine/run_totals_file.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
RunTotals SomeTotals()
{
    // Every count is set to a different non-zero value, and bytes is 5,000,000,000, more than 32
    // bits hold, so a lost or narrowed field shows up.
    RunTotals totals;
    totals.figures.pagesDownloaded = 3;
    totals.figures.picturesDownloaded = 41;
    totals.figures.duplicatePictures = 2;
    totals.figures.picturesFiltered = 5;
    totals.figures.pageErrors = 1;
    totals.figures.pictureErrors = 7;
    totals.figures.picturesSkipped = 4;
    totals.figures.robotsRefused = 6;
    totals.figures.notTaken[static_cast<std::size_t>(NotTakenReason::Scope)] = 9;
    totals.figures.notTaken[static_cast<std::size_t>(NotTakenReason::Harvested)] = 11;
    totals.bytes = 5'000'000'000;
    totals.elapsed = std::chrono::milliseconds(123'456);
    return totals;
}

void ExpectSame(const RunTotals& read, const RunTotals& written)
{
    // Compares field by field, so a failure names the field that came back wrong.
    const RunFigures& a = read.figures;
    const RunFigures& b = written.figures;
    EXPECT_EQ(a.pagesDownloaded, b.pagesDownloaded);
    EXPECT_EQ(a.picturesDownloaded, b.picturesDownloaded);
    EXPECT_EQ(a.duplicatePictures, b.duplicatePictures);
    EXPECT_EQ(a.picturesFiltered, b.picturesFiltered);
    EXPECT_EQ(a.pageErrors, b.pageErrors);
    EXPECT_EQ(a.pictureErrors, b.pictureErrors);
    EXPECT_EQ(a.picturesSkipped, b.picturesSkipped);
    EXPECT_EQ(a.robotsRefused, b.robotsRefused);
    EXPECT_EQ(a.notTaken, b.notTaken);
    EXPECT_EQ(read.bytes, written.bytes);
    EXPECT_EQ(read.elapsed, written.elapsed);
}
} // namespace

TEST(RunTotalsFile, WrittenTotalsReadBackWhole)
{
    TempDir dir;
    ASSERT_TRUE(WriteRunTotalsFile(dir / "Pause.totals", SomeTotals()));
    const std::optional<RunTotals> read = ReadRunTotalsFile(dir / "Pause.totals");
    ASSERT_TRUE(read);
    ExpectSame(*read, SomeTotals());
}

TEST(RunTotalsFile, TextsThatAreNotOursGiveNoTotals)
{
    // Refused texts: an empty text, no header, version 2, a negative count, trailing characters,
    // an eleven-digit count, a name without '=', and an empty value.
    const std::string_view refused[] = {
        "",
        "pagesDownloaded=3\n",
        "Fotorake run totals 2\npagesDownloaded=3\n",
        "Fotorake run totals 1\npagesDownloaded=-3\n",
        "Fotorake run totals 1\npagesDownloaded=3x\n",
        "Fotorake run totals 1\npagesDownloaded=99999999999\n",
        "Fotorake run totals 1\npagesDownloaded\n",
        "Fotorake run totals 1\nbytes=\n",
    };
    for (const std::string_view text : refused)
        EXPECT_FALSE(ParseRunTotals(text)) << text;
}

TEST(RunTotalsFile, UnknownNamesArePassedOverAndMissingOnesAreZero)
{
    // The blank line is skipped, and the last line is still read although no newline follows it.
    const std::optional<RunTotals> read =
        ParseRunTotals("Fotorake run totals 1\nsomethingNew=12\npictureErrors=5\n\nnotTaken.level=2");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->figures.pictureErrors, 5);
    EXPECT_EQ(read->figures.NotTaken(NotTakenReason::Level), 2);
    EXPECT_EQ(read->figures.picturesDownloaded, 0);
    EXPECT_EQ(read->bytes, 0);
}

TEST(RunTotalsFile, MissingOversizedOrSpecialFilesGiveNoTotals)
{
    TempDir dir;
    EXPECT_FALSE(ReadRunTotalsFile(dir / "Pause.totals"));
    // A valid header followed by 5000 newlines is refused for its size. A symbolic link is refused
    // even when it points at a file that reads well.
    WriteFileBytes(dir / "big", "Fotorake run totals 1\n" + std::string(5000, '\n'));
    EXPECT_FALSE(ReadRunTotalsFile(dir / "big"));
    ASSERT_TRUE(WriteRunTotalsFile(dir / "real", SomeTotals()));
    std::filesystem::create_symlink(dir / "real", dir / "link");
    EXPECT_FALSE(ReadRunTotalsFile(dir / "link"));
}
