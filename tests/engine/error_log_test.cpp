/*
 * Tests the comma-separated error log that ErrorLog writes for failed links, both directly and
 * through LinkStore. They check the header, the six quoted values in each row and the upper-cased
 * type taken from the address. They also check the table that turns codes into texts, the quoting
 * of commas and quotes, refusal to write while no log is open, whole rows under many threads, and
 * appending to a kept log. A fixed clock makes the Time column predictable, and ReadCsv parses the
 * written bytes back into fields so columns can be compared one by one.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/error_log.h"
#include "engine/link_store.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
// Every row written through FixedClock carries this instant. The tests compute its expected text
// with LocalMinute instead of writing it out, so they do not depend on the time zone of the
// machine.
constexpr std::time_t kWrittenAt = 1'700'000'000;

std::time_t FixedClock()
{
    return kWrittenAt;
}

// Formats a time in local time to the minute, the form the Time column is expected to hold.
std::string LocalMinute(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
    return text;
}

// Rows of a comma-separated file by RFC 4180: quoted fields may hold commas, doubled quotes and line
// breaks; records end at CR LF.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text)
{
    // Starts with one empty row so the first field has a row to join before any record end is
    // seen.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    // Records that a field began with a quote even if it stays empty, so a trailing "" still
    // yields an empty field at the end of the text.
    bool fieldStarted = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quoted)
        {
            // Inside quotes a doubled quote stands for one quote and both characters are consumed:
            // "a""b" gives a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        }
        else if (c == '"')
            quoted = fieldStarted = true;
        else if (c == ',')
        {
            rows.back().push_back(field);
            field.clear();
            fieldStarted = false;
        }
        else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        {
            // Only a CR LF pair ends a record; a lone CR or LF stays part of the field, as quoted
            // line breaks must.
            rows.back().push_back(field);
            field.clear();
            fieldStarted = false;
            rows.emplace_back();
            // Skips the LF of the pair.
            ++i;
        }
        else
        {
            field += c;
            fieldStarted = true;
        }
    }
    // Closes the last record when the text does not end with CR LF, as the log never does. If the
    // text ended with CR LF, the row left empty here would stay in the result and add one to every
    // row count the tests assert.
    if (fieldStarted || !field.empty() || !rows.back().empty())
        rows.back().push_back(field);
    return rows;
}

// A failed link of task 1; only the address, level and referrer vary between the tests.
LinkRecord Failed(std::string url, std::int32_t level, std::string referrer)
{
    LinkRecord link;
    link.url = std::move(url);
    link.level = level;
    link.referrer = std::move(referrer);
    link.taskId = 1;
    return link;
}
} // namespace

TEST(ErrorLog, RunWithoutFailuresLeavesOnlyTheHeader)
{
    TempDir dir;
    RunCounters counters;
    LinkStore store(counters);
    ASSERT_TRUE(store.OpenLog(dir / "Project.log"));
    // Code 302 yields no row and LogError reports false, matching the empty text redirects get in
    // CodesBecomeTheirTexts.
    EXPECT_FALSE(store.LogError(Failed("http://h/a.html", 1, "http://h/"), 302));
    store.CloseLog();
    // With no rows the file is just the header, with no line break after it.
    EXPECT_EQ(ReadFileBytes(dir / "Project.log"), "URL,Type,Time,Error,Level,Referrer");
}

TEST(ErrorLog, RowHoldsTheSixQuotedValues)
{
    TempDir dir;
    ErrorLog log(FixedClock);
    ASSERT_TRUE(log.OpenLog(dir / "Project.log"));
    EXPECT_TRUE(log.LogError(Failed("http://h/a/pic.jpg", 2, "http://h/a/"), 404));
    EXPECT_TRUE(log.LogError(Failed("http://unreachable/", 0, ""), 10005));
    log.CloseLog();
    const std::string time = LocalMinute(kWrittenAt);
    // Each row is preceded by CR LF, and every value is quoted, the level included. An address
    // with no extension and an empty referrer give empty quoted values.
    EXPECT_EQ(ReadFileBytes(dir / "Project.log"), "URL,Type,Time,Error,Level,Referrer"
                                                  "\r\n\"http://h/a/pic.jpg\",\"JPG\",\"" +
                                                      time +
                                                      "\",\"404:Object not found\",\"2\",\"http://h/a/\""
                                                      "\r\n\"http://unreachable/\",\"\",\"" +
                                                      time + "\",\"Can't connect to the server\",\"0\",\"\"");
}

TEST(ErrorLog, TypeIsThePathExtensionUpperCased)
{
    // The type comes from the last extension of the path alone. The query and fragment are ignored
    // (Show.Cgi?img=a.png gives CGI, a.html#b.jpg gives HTML). Only the last dot counts (a.tar.GZ
    // gives GZ), a folder path or a string that is no URL gives nothing, and non-ASCII bytes
    // before the dot do not matter.
    const std::pair<std::string, std::string> cases[] = {
        {"http://h/a/pic.jpg", "JPG"},      {"http://h/Show.Cgi?img=a.png#x", "CGI"}, {"http://h/dir/", ""},
        {"http://h/a.tar.GZ", "GZ"},        {"http://h/a.html#b.jpg", "HTML"},        {"not a url.jpg", ""},
        {"http://h/\xC3\xA9.jpeg", "JPEG"},
    };
    TempDir dir;
    ErrorLog log(FixedClock);
    ASSERT_TRUE(log.OpenLog(dir / "Project.log"));
    for (const auto& [url, type] : cases)
        ASSERT_TRUE(log.LogError(Failed(url, 1, "http://h/"), 404));
    log.CloseLog();
    const auto rows = ReadCsv(ReadFileBytes(dir / "Project.log"));
    // One row per case plus the header.
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rows[i + 1].at(1), cases[i].second) << cases[i].first;
}

TEST(ErrorLog, CodesBecomeTheirTexts)
{
    // Several codes share a text, and a status the table lacks keeps its number with a standard
    // reason or a generic one. Codes outside the status range, such as 600 and -1, get the
    // download timeout text, and the redirects 301 to 303 get an empty text.
    const std::pair<std::int32_t, std::string_view> cases[] = {
        {0, "Can't get the file"},
        {304, "304:The requested resource has not been modified"},
        {401, "401:Access denied"},
        {414, "414:Request Uniform Resource Identifier (URI) too long"},
        {449, "449:Retry after doing the appropriate action"},
        {505, "505:HTTP version not supported"},
        {10005, "Can't connect to the server"},
        {10009, "Can't write local file"},
        {10010, "Can't write local file"},
        {10011, "Invalide URL"},
        {10015, "Get data error"},
        {10017, "Can't create local file"},
        {10020, "Refused by robots.txt"},
        {10002, "Download timeout"},
        {10003, "Download timeout"},
        {11007, "Download timeout"},
        {10021, "robots.txt unreachable"},
        {10022, "Bad response framing"},
        {10023, "Too many redirects"},
        // Any status the table lacks keeps its number and standard reason.
        {429, "429:Too many requests"},
        {206, "206:Partial content"},
        {450, "450:HTTP status 450"},
        {599, "599:HTTP status 599"},
        {600, "Download timeout"},
        {-1, "Download timeout"},
        {301, ""},
        {302, ""},
        {303, ""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ErrorLogText(code), text) << code;
}

TEST(ErrorLog, QuotesAndCommasKeepTheirColumns)
{
    TempDir dir;
    ErrorLog log(FixedClock);
    ASSERT_TRUE(log.OpenLog(dir / "Project.log"));
    // Both values hold commas and quotes; reading them back unchanged shows the writer doubles
    // quotes inside its quoted values.
    const std::string url = "http://h/a,\"b\".jpg?q=\"x\",y";
    const std::string referrer = "http://h/list,\"1\".html";
    ASSERT_TRUE(log.LogError(Failed(url, 3, referrer), 500));
    log.CloseLog();
    const auto rows = ReadCsv(ReadFileBytes(dir / "Project.log"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"URL", "Type", "Time", "Error", "Level", "Referrer"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{url, "JPG", LocalMinute(kWrittenAt), "500:Internal server error", "3",
                                                 referrer}));
}

TEST(ErrorLog, NothingIsWrittenWithoutAnOpenLog)
{
    TempDir dir;
    ErrorLog log;
    // OpenLog fails when the folder of the path does not exist, and leaves no log open.
    EXPECT_FALSE(log.OpenLog(dir / "missing" / "Project.log"));
    EXPECT_FALSE(log.LogError(Failed("http://h/a.jpg", 1, "http://h/"), 404));
    ASSERT_TRUE(log.OpenLog(dir / "Project.log"));
    log.CloseLog();
    // After CloseLog the log refuses rows again, just as before any successful OpenLog.
    EXPECT_FALSE(log.LogError(Failed("http://h/a.jpg", 1, "http://h/"), 404));
}

TEST(ErrorLog, RowsFromManyWorkersStayWhole)
{
    TempDir dir;
    ErrorLog log;
    ASSERT_TRUE(log.OpenLog(dir / "Project.log"));
    // 1800 rows with a long referrer, written at the same time from six threads, make interleaved
    // writes likely if rows were not written whole.
    constexpr int kWorkers = 6;
    constexpr int kRows = 300;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
    {
        workers.emplace_back(
            [&log, w]
            {
                for (int i = 0; i < kRows; ++i)
                {
                    const std::string url = "http://h/" + std::to_string(w) + "/" + std::to_string(i) + ".jpg";
                    ASSERT_TRUE(log.LogError(Failed(url, i, "http://h/" + std::string(200, 'r')), 404));
                }
            });
    }
    for (auto& worker : workers)
        worker.join();
    log.CloseLog();
    const auto rows = ReadCsv(ReadFileBytes(dir / "Project.log"));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kWorkers * kRows + 1));
    // A row split or mixed with another would parse to some other number of fields.
    for (const auto& row : rows)
        ASSERT_EQ(row.size(), 6u);
}

TEST(ErrorLog, KeptRowsStayAndNewRowsFollowThem)
{
    TempDir dir;
    ErrorLog log(FixedClock);
    ASSERT_TRUE(log.OpenLog(dir / "Project.log"));
    ASSERT_TRUE(log.LogError(Failed("http://h/before.jpg", 1, "http://h/"), 404));
    log.CloseLog();
    const std::string before = ReadFileBytes(dir / "Project.log");

    // Rows::Kept appends after the bytes already there instead of starting the file over.
    ASSERT_TRUE(log.OpenLog(dir / "Project.log", ErrorLog::Rows::Kept));
    ASSERT_TRUE(log.LogError(Failed("http://h/after.jpg", 1, "http://h/"), 500));
    log.CloseLog();
    const auto rows = ReadCsv(ReadFileBytes(dir / "Project.log"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], "http://h/before.jpg");
    EXPECT_EQ(rows[2][0], "http://h/after.jpg");
    // The earlier content is an unchanged prefix of the new file.
    EXPECT_EQ(ReadFileBytes(dir / "Project.log").substr(0, before.size()), before);

    // Fresh rows empty the log again; kept rows of a log that is not there begin it with its header.
    ASSERT_TRUE(log.OpenLog(dir / "Project.log"));
    log.CloseLog();
    EXPECT_EQ(ReadFileBytes(dir / "Project.log"), "URL,Type,Time,Error,Level,Referrer");
    // A kept log that does not exist yet is created with the header, the same as a fresh one.
    ASSERT_TRUE(log.OpenLog(dir / "other.log", ErrorLog::Rows::Kept));
    log.CloseLog();
    EXPECT_EQ(ReadFileBytes(dir / "other.log"), "URL,Type,Time,Error,Level,Referrer");
}
