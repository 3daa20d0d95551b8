/*
 * Checks the pieces of the report page. ParseErrorLog and ReadErrorLog turn the log's CSV into
 * rows, and HtmlEscape and ScriptJsonString turn values into markup text and script string
 * literals. BuildReportPage is compared with a golden page and searched for escaped values.
 * WriteReport and RefreshReport are checked for the counts, sizes and creation times they show.
 */
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "library/error_log_table.h"
#include "library/html_text.h"
#include "library/project_report.h"
#include "library/report_page.h"
#include "model/picture_record_list.h"
#include "model/project_records.h"
#include "tests/library/picture_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
std::size_t CountOf(const std::string& text, std::string_view part)
{
    std::size_t count = 0;
    // The search resumes one character after each match, so overlapping matches are counted too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

ProjectRecords ProjectWithTasks(const std::string& name, int tasks)
{
    ProjectRecords project;
    project.NewProject();
    TaskRecord root = project.Records()[0];
    // snprintf truncates the name to the field's size and always terminates it.
    std::snprintf(root.name, sizeof root.name, "%s", name.c_str());
    project.UpdateTask(0, root);
    for (int i = 0; i < tasks; ++i)
    {
        TaskRecord task = root;
        task.id = 1;
        // Each copy of the root is added as a task; the report counts these tasks but not the
        // root.
        EXPECT_GT(project.AddTask(task), 0);
    }
    return project;
}
} // namespace

TEST(ParseErrorLog, ReadsQuotedValuesByTheHeaderNames)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<ErrorLogTable::Row> rows;
    };
    // Values are placed by the header's column names and come out in the order URL, Type, Time,
    // Error, Level, Referrer. A doubled quote becomes one quote, a comma inside quotes stays, and
    // a lone inner quote is kept. Missing columns are empty, extra ones are dropped and blank
    // lines are skipped.
    const Case cases[] = {
        {"header only", "URL,Type,Time,Error,Level,Referrer", {}},
        {"empty file", "", {}},
        {"doubled quote and comma",
         "URL,Type,Time,Error,Level,Referrer\r\n\"http://h/a\"\"b,c.jpg\",\"JPG\",\"t\",\"404:Object not found\","
         "\"2\",\"http://h/\"",
         {{"http://h/a\"b,c.jpg", "JPG", "t", "404:Object not found", "2", "http://h/"}}},
        {"lone quote from an older log",
         "URL,Type,Time,Error,Level,Referrer\r\n\"http://h/a\"b.jpg\",\"JPG\",\"t\",\"e\",\"1\",\"\"",
         {{"http://h/a\"b.jpg", "JPG", "t", "e", "1", ""}}},
        {"columns in another order, one missing, one extra",
         "Level,URL,Extra,Referrer\r\n\"3\",\"http://x/\",\"zz\",\"http://r/\"",
         {{"http://x/", "", "", "", "3", "http://r/"}}},
        {"short row and blank line",
         "URL,Type,Time,Error,Level,Referrer\r\n\r\n\"u\",\"T\"\r\n",
         {{"u", "T", "", "", "", ""}}},
    };
    for (const Case& c : cases)
    {
        const ErrorLogTable table = ParseErrorLog(c.text);
        EXPECT_EQ(table.rows, c.rows) << c.name;
    }
}

TEST(ReadErrorLog, DropsTheRowCutByTheLimitAndReadsAMissingLogAsEmpty)
{
    TempDir dir;
    const std::string text = "URL,Type,Time,Error,Level,Referrer\r\n\"a\",\"\",\"\",\"\",\"1\",\"\"\r\n"
                             "\"bbbbbbbbbb\",\"\",\"\",\"\",\"2\",\"\"";
    WriteFileBytes(dir / "Project.log", text);
    EXPECT_EQ(ReadErrorLog(dir / "Project.log").rows.size(), 2u);
    // The limit ends three bytes before the end of the file, inside the second row, so that
    // partial row is dropped rather than read short.
    const ErrorLogTable cut = ReadErrorLog(dir / "Project.log", text.size() - 3);
    ASSERT_EQ(cut.rows.size(), 1u);
    EXPECT_EQ(cut.rows[0][0], "a");
    // A missing file gives an empty table, not an error.
    EXPECT_TRUE(ReadErrorLog(dir / "missing.log").rows.empty());
}

TEST(HtmlText, EscapesMarkupAndKeepsScriptDataInsideItsElement)
{
    // All five markup characters become references, the apostrophe as &#39;.
    EXPECT_EQ(HtmlEscape("<a href=\"x\">&'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
    struct Case
    {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"</script><!--", "\"\\u003c/script\\u003e\\u003c!--\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\r\n\t", "\"\\u000d\\u000a\\u0009\""},
        {"caf\xC3\xA9", "\"caf\\u00e9\""},
        {"\xF0\x9F\x98\x80", "\"\\ud83d\\ude00\""},
        {"bad\xFF\xC3", "\"bad\\ufffd\\ufffd\""},
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptJsonString(c.in), c.out) << c.in;
}

// The first line where two texts differ, 1-based, with both versions of it; empty when they are equal.
std::string FirstDifferentLine(const std::string& actual, const std::string& expected)
{
    std::istringstream actualLines(actual), expectedLines(expected);
    std::string actualLine, expectedLine;
    for (int number = 1;; ++number)
    {
        const bool moreActual = static_cast<bool>(std::getline(actualLines, actualLine));
        const bool moreExpected = static_cast<bool>(std::getline(expectedLines, expectedLine));
        // When both texts run out together yet still differ, only their line endings differ, such
        // as a final newline, which getline does not show.
        if (!moreActual && !moreExpected)
            return actual == expected ? std::string() : "the line ends differ";
        // A text that runs out first is shown as "(end)".
        if (moreActual != moreExpected || actualLine != expectedLine)
            return "line " + std::to_string(number) + "\n  built:  " + (moreActual ? actualLine : "(end)") +
                   "\n  golden: " + (moreExpected ? expectedLine : "(end)");
    }
}

TEST(BuildReportPage, MatchesTheGoldenPageForAKnownLog)
{
    // A log as the engine writes it: a missing page, a picture address with a quote and a comma, a
    // timeout found on a page reached through a script address.
    const std::string log = "URL,Type,Time,Error,Level,Referrer\r\n"
                            "\"http://gallery.test/missing.htm\",\"\",\"2026-12-01 10-00-00\",\"404:Object not "
                            "found\",\"1\",\"http://gallery.test/\"\r\n"
                            "\"http://gallery.test/a\"\"b,c.jpg\",\"JPG\",\"2026-12-01 10-00-05\",\"Timed out\",\"2\","
                            "\"http://gallery.test/missing.htm\"\r\n"
                            "\"https://cdn.test/<big>.png\",\"PNG\",\"2026-12-01 10-00-09\",\"500:Server error\",\"3\","
                            "\"javascript:open('x')\"\r\n";
    // The creation time is shown in local time: the zone is fixed so the page is the same everywhere.
    std::optional<ScopedEnvironment> zone;
    // TZ is UTC only while the page is built; resetting the optional and calling tzset restores
    // the zone before the comparison.
    zone.emplace("TZ", "UTC");
    tzset();
    const std::string page = BuildReportPage({"Walls & Tiles", 2, 1764583200, {}, {}}, ParseErrorLog(log));
    zone.reset();
    tzset();

    // GOLDEN_DIR comes from the build; a missing or empty golden file stops the test here instead
    // of showing as a line difference.
    const std::string golden = ReadFileBytes(std::filesystem::path(GOLDEN_DIR) / "Report.htm");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(FirstDifferentLine(page, golden), "");
}

TEST(BuildReportPage, EscapesTheProjectNameAndTheLogValues)
{
    ErrorLogTable log;
    log.rows.push_back({"http://h/</SCRIPT><script>x()</script>", "", "", "", "1", "javascript:x()"});
    const std::string page = BuildReportPage({"<b>\"Mine\"</b>", 0, 0, {}, {}}, log);
    // The title shows the project name escaped.
    EXPECT_NE(page.find("Project Report:&lt;b&gt;&quot;Mine&quot;&lt;/b&gt;</div>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("x()</script>"), std::string::npos);
    EXPECT_NE(page.find("\\u003c/SCRIPT\\u003e\\u003cscript\\u003ex()"), std::string::npos);
    // Every script element the page opens is one of its own.
    EXPECT_EQ(CountOf(page, "<SCRIPT"), CountOf(page, "</SCRIPT>"));
    // The page writes its own tags in upper case, so any lowercase "<script" could only come from
    // the log; CountOf is case-sensitive.
    EXPECT_EQ(CountOf(page, "<script"), 0u);
}

TEST(WriteReport, CountsTasksWithoutTheRootAndFormatsTheCreationTime)
{
    TempDir dir;
    // Two tasks are added under the root, and the root is not counted.
    ASSERT_EQ(WriteReport(ProjectWithTasks("Walls", 2), dir.Path()), 1);
    const std::string page = ReadFileBytes(dir / "Report.htm");
    EXPECT_NE(page.find("Project Report:Walls</div>"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>Tasks: </td><td>2</td></tr>"), std::string::npos);

    // A project that was never saved has creation time 0, shown in local time with hyphens between
    // the hours, minutes and seconds.
    std::time_t created = 0;
    std::tm local{};
    localtime_r(&created, &local);
    char expected[64];
    std::strftime(expected, sizeof expected, "<tr><td>Create: </td><td>%Y-%m-%d %H-%M-%S</td></tr>", &local);
    EXPECT_NE(page.find(expected), std::string::npos);
}

TEST(WriteReport, FailsWhenThePictureFolderIsMissing)
{
    TempDir dir;
    // Returns 0 and does not create the missing folder.
    EXPECT_EQ(WriteReport(ProjectWithTasks("Walls", 0), dir / "missing"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(RefreshReport, CountsAndSumsOnlyPicturesNotRemoved)
{
    ProjectRecords project = ProjectWithTasks("Walls", 1);
    PictureRecordList pictures;
    PictureRecord picture = MakePicture(1);
    // 1048576 + 524288 = 1572864 bytes, which is 1.5 × 1048576 and shows as "1.50 MB"; the removed
    // picture's 999999 bytes are left out.
    picture.size = 1048576;
    pictures.Append(picture);
    picture = MakePicture(2);
    picture.size = 524288;
    pictures.Append(picture);
    picture = WithState(MakePicture(3), kPictureRemoved);
    picture.size = 999999;
    pictures.Append(picture);
    const ReportFields fields = RefreshReport(project, pictures);
    EXPECT_EQ(fields.projectName, "Walls");
    EXPECT_EQ(fields.pictureCount, 2);
    EXPECT_EQ(fields.totalPictures, "2");
    EXPECT_EQ(fields.totalSize, "1.50 MB");
    EXPECT_EQ(fields.created, "") << "a project never saved has creation time 0";
}

TEST(RefreshReport, SumsBeyondThe32BitRangeAndFormatsTheCreationTime)
{
    TempDir dir;
    ProjectRecords project;
    project.NewProject();
    // Creating the project file gives the project the nonzero creation time asserted below.
    ASSERT_EQ(project.CreateProjectFile(dir / "p.FRP"), 1);
    PictureRecordList pictures;
    for (std::uint32_t id = 1; id <= 3000; ++id)
    {
        PictureRecord picture = MakePicture(id);
        // 3000 × 2,000,000,000 = 6,000,000,000,000 bytes, past the 32-bit range; divided by
        // 1048576 that is 5722045.898..., shown as 5722045.90.
        picture.size = 2'000'000'000;
        pictures.Append(picture);
    }
    const ReportFields fields = RefreshReport(project, pictures);
    EXPECT_EQ(fields.pictureCount, 3000);
    EXPECT_EQ(fields.totalSize, "5722045.90 MB");
    const auto created = static_cast<std::time_t>(project.Header().created);
    ASSERT_NE(created, 0);
    std::tm local{};
    localtime_r(&created, &local);
    char expected[32];
    // Unlike the report page, these fields show the time only to the minute, with a colon.
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M", &local);
    EXPECT_EQ(fields.created, expected);
}
