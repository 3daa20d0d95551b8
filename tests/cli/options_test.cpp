/*
 * Drives the fotorake-cli "options" command through CliFolder, which runs the tool against the
 * settings folder `dir` and hands back its exit code, standard output and standard error. The
 * tests fix the printed key list and its defaults, show that a refused value leaves Fotorake.conf
 * unwritten, and show that values stored out of range by hand read back inside their range. They
 * also check that each range refusal, whether from options, run, task, profile or inspect, exits
 * with 2 and names what took the value, its range and the text given. Across these tests exit code
 * 2 marks a usage error and 0 success.
 */
#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"

using namespace fotorake;

namespace
{
// Adds nothing of its own; Cli, dir, project, WriteFileBytes and ReadFileBytes all come from
// CliFolder, so each test starts from a folder with no settings file.
class CliOptions : public ::testing::Test, public CliFolder
{
};

TEST_F(CliOptions, FreshConfigPrintsEveryKeyWithItsDefault)
{
    // With no assignments the command only prints. The expected text lists every key as
    // SECTION/KEY=value in a fixed order, and DOWNLOAD/DELAYMS and the text keys print empty when
    // unset.
    const auto result = Cli({"options"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "CONNECTION/USEPROXY=0\n"
                          "CONNECTION/PROXYADDRESS=\n"
                          "CONNECTION/PROXYPORT=0\n"
                          "CONNECTION/PROXYUSER=\n"
                          "CONNECTION/PROXYPASSWD=\n"
                          "CONNECTION/AGENT=Fotorake 1.0\n"
                          "DOWNLOAD/THREAD=5\n"
                          "DOWNLOAD/DELAY=5\n"
                          "DOWNLOAD/FREESPACE=20\n"
                          "DOWNLOAD/RETRY=3\n"
                          "DOWNLOAD/TIMEOUT=180\n"
                          "DOWNLOAD/NOCOOKIE=0\n"
                          "DOWNLOAD/UPDATE=0\n"
                          "DOWNLOAD/EXTENDEDLINKS=1\n"
                          "DOWNLOAD/SRCSETLARGEST=0\n"
                          "DOWNLOAD/ROBOTS=1\n"
                          "DOWNLOAD/PERHOST=0\n"
                          "DOWNLOAD/PAGEMB=8\n"
                          "DOWNLOAD/CLASSICONLY=0\n"
                          "DOWNLOAD/SCRIPTFETCHES=32\n"
                          "DOWNLOAD/SCRIPTFETCHSECONDS=10\n"
                          "DOWNLOAD/SCRIPTFETCHKB=1024\n"
                          "DOWNLOAD/SCROLLROUNDS=10\n"
                          "DOWNLOAD/DELAYMS=\n"
                          "DIAL/AUTODAIL=0\n"
                          "DIAL/AUTODISCONNECT=0\n"
                          "DIAL/RETRY=0\n"
                          "BROWSER/PICPERPAGE=24\n"
                          "BROWSER/THUMBWIDTH=100\n"
                          "BROWSER/THUMBHEIGHT=90\n"
                          "BROWSER/AUTOSEL=1\n"
                          "BROWSER/SAVETHUMB=1\n"
                          "BROWSER/FITPAGE=1\n"
                          "BROWSER/EXTVIEWER=\n");
    // Printing defaults must not create the settings file, so a later test can tell a write from a
    // read.
    EXPECT_FALSE(std::filesystem::exists(dir / "Fotorake.conf")) << "printing must not write";
}

TEST_F(CliOptions, OneValueOutOfRangeIsRefusedAndNothingIsWritten)
{
    // The bad THREAD value comes first and a good PROXYPORT value follows. Assignments are all
    // checked before any is stored, so the valid one is not kept either.
    const auto result = Cli({"options", "DOWNLOAD/THREAD=80", "CONNECTION/PROXYPORT=8080"});
    EXPECT_EQ(result.exitCode, 2);
    // find(...) == 0 requires the message to open standard error, with the program name as prefix.
    EXPECT_EQ(result.err.find("fotorake-cli: DOWNLOAD/THREAD takes a whole number from 1 to 50, got 80\n"), 0u)
        << result.err;
    // Proves the valid PROXYPORT assignment was dropped together with the refused one.
    EXPECT_FALSE(std::filesystem::exists(dir / "Fotorake.conf"));
}

TEST_F(CliOptions, ValuesInRangeAreSetAndPrinted)
{
    // 50 is THREAD's upper limit, so a limit value itself is accepted.
    const auto result = Cli({"options", "DOWNLOAD/THREAD=50", "CONNECTION/PROXYPORT=8080"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("DOWNLOAD/THREAD=50\n"), std::string::npos);
    EXPECT_NE(result.out.find("CONNECTION/PROXYPORT=8080\n"), std::string::npos);
}

TEST_F(CliOptions, AValueStoredOutOfRangeByHandReadsBackAsTheNearestLimit)
{
    // The file is written in the INI layout the tool reads: a [DOWNLOAD] section with bare keys.
    // RETRY=1000 lies above its 0 to 99 range.
    WriteFileBytes(dir / "Fotorake.conf", "[DOWNLOAD]\nTHREAD=-1\nRETRY=1000\n");
    const auto result = Cli({"options"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("DOWNLOAD/THREAD=50\n"), std::string::npos);
    // RETRY=1000 reads back as 99, the top of its range. Nothing is rewritten; the limit is
    // applied on reading.
    EXPECT_NE(result.out.find("DOWNLOAD/RETRY=99\n"), std::string::npos);
    // A key missing from the hand-written file still prints its default.
    EXPECT_NE(result.out.find("CONNECTION/PROXYPORT=0\n"), std::string::npos);
}

// Every refused number, wherever it is given, says the same thing: what takes it, its range, what came.
TEST_F(CliOptions, OutOfRangeValuesAreRefusedWithTheirRange)
{
    // The run, task add and inspect cases below need an existing project file to reach their range
    // checks.
    ASSERT_EQ(Cli({"new", project}).exitCode, 0);
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Lower and upper bounds are tested separately where both exist. The run flags share ranges
    // with their settings keys: --connections and DOWNLOAD/THREAD take 1 to 50, --delay-ms and
    // DOWNLOAD/DELAYMS take 0 to 999999. Non-numbers such as "x" are refused with the same
    // message, and the three --format cases show that a bad format is refused before or after the
    // command, even when an earlier --format was valid.
    const Case cases[] = {
        {{"options", "DOWNLOAD/DELAY=-1"}, "DOWNLOAD/DELAY takes a whole number from 0 to 999, got -1"},
        {{"options", "DOWNLOAD/DELAY=99999"}, "DOWNLOAD/DELAY takes a whole number from 0 to 999, got 99999"},
        {{"options", "DOWNLOAD/TIMEOUT=0"}, "DOWNLOAD/TIMEOUT takes a whole number from 1 to 999, got 0"},
        {{"options", "DOWNLOAD/RETRY=100"}, "DOWNLOAD/RETRY takes a whole number from 0 to 99, got 100"},
        {{"options", "DOWNLOAD/FREESPACE=1000"}, "DOWNLOAD/FREESPACE takes a whole number from 0 to 999, got 1000"},
        {{"options", "DOWNLOAD/NOCOOKIE=2"}, "DOWNLOAD/NOCOOKIE takes a whole number from 0 to 1, got 2"},
        {{"options", "DOWNLOAD/ROBOTS=2"}, "DOWNLOAD/ROBOTS takes a whole number from 0 to 1, got 2"},
        {{"options", "DOWNLOAD/PERHOST=51"}, "DOWNLOAD/PERHOST takes a whole number from 0 to 50, got 51"},
        {{"options", "DOWNLOAD/DELAYMS=-1"}, "DOWNLOAD/DELAYMS takes a whole number from 0 to 999999, got -1"},
        {{"options", "DOWNLOAD/SCRIPTFETCHES=1025"},
         "DOWNLOAD/SCRIPTFETCHES takes a whole number from 0 to 1024, got 1025"},
        {{"options", "DOWNLOAD/SCRIPTFETCHSECONDS=0"},
         "DOWNLOAD/SCRIPTFETCHSECONDS takes a whole number from 1 to 600, got 0"},
        {{"options", "DOWNLOAD/SCRIPTFETCHKB=2048"},
         "DOWNLOAD/SCRIPTFETCHKB takes a whole number from 1 to 1024, got 2048"},
        {{"options", "DOWNLOAD/SCROLLROUNDS=-1"}, "DOWNLOAD/SCROLLROUNDS takes a whole number from 0 to 100, got -1"},
        {{"run", project, "--per-host", "-1"}, "--per-host takes a whole number from 0 to 50, got -1"},
        {{"run", project, "--page-mb", "0"}, "--page-mb takes a whole number from 1 to 1024, got 0"},
        {{"run", project, "--delay-ms", "1000000"}, "--delay-ms takes a whole number from 0 to 999999, got 1000000"},
        {{"options", "BROWSER/PICPERPAGE=0"}, "BROWSER/PICPERPAGE takes a whole number from 1 to 500, got 0"},
        {{"options", "CONNECTION/PROXYPORT=65536"},
         "CONNECTION/PROXYPORT takes a whole number from 0 to 65535, got 65536"},
        {{"run", project, "--connections", "0"}, "--connections takes a whole number from 1 to 50, got 0"},
        {{"run", project, "--connections", "-3"}, "--connections takes a whole number from 1 to 50, got -3"},
        {{"run", project, "--timeout", "0"}, "--timeout takes a whole number from 1 to 999, got 0"},
        {{"run", project, "--delay", "1000"}, "--delay takes a whole number from 0 to 999, got 1000"},
        {{"run", project, "--retry", "x"}, "--retry takes a whole number from 0 to 99, got x"},
        {{"options", "DOWNLOAD/UPDATE=2"}, "DOWNLOAD/UPDATE takes a whole number from 0 to 1, got 2"},
        {{"run", project, "--update", "--no-update"}, "--update and --no-update exclude each other"},
        {{"task", "add", project, "http://a.test/", "--levels", "-2"},
         "--levels takes a whole number from -1 to 999, got -2"},
        {{"profile", "add", "P", "minWidth=-1"}, "minWidth takes a whole number from 0 to 4294967295, got -1"},
        {{"inspect", project, "--width", "0"}, "--width takes a whole number from 1 to 10000, got 0"},
        {{"--format", "xml", "options"}, "--format takes text or json"},
        {{"options", "--format", "xml"}, "--format takes text or json"},
        {{"--format", "json", "options", "--format", "xml"}, "--format takes text or json"},
    };
    for (const Case& c : cases)
    {
        const auto result = Cli(c.arguments);
        // Streaming the message makes a failing case name itself in the test output.
        EXPECT_EQ(result.exitCode, 2) << c.message;
        // find rather than equality, because standard error may hold more than this one line.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // None of the thirty-one refused commands may have created the settings file.
    EXPECT_FALSE(std::filesystem::exists(dir / "Fotorake.conf"));
}

TEST_F(CliOptions, PauseInMillisecondsIsSetAndUnsetAgain)
{
    // 0 is a real value here, distinct from the empty default that means DELAYMS is unset.
    const auto set = Cli({"options", "DOWNLOAD/DELAYMS=0"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("DOWNLOAD/DELAYMS=0\n"), std::string::npos);
    // A fresh print-only call still shows 0, so the value was written to Fotorake.conf and not
    // only echoed.
    EXPECT_NE(Cli({"options"}).out.find("DOWNLOAD/DELAYMS=0\n"), std::string::npos) << "kept in the settings file";
    // An empty right-hand side unsets the key and brings back the empty default.
    const auto unset = Cli({"options", "DOWNLOAD/DELAYMS="});
    ASSERT_EQ(unset.exitCode, 0) << unset.err;
    EXPECT_NE(Cli({"options"}).out.find("DOWNLOAD/DELAYMS=\n"), std::string::npos);
}

TEST_F(CliOptions, UnknownKeyOrBadValueIsAUsageError)
{
    // Three kinds of refusal: a key the section lacks, a value that is not a number, and a key
    // given without its section.
    for (const char* assignment : {"DOWNLOAD/NOPE=1", "DOWNLOAD/THREAD=many", "THREAD=1"})
    {
        const auto result = Cli({"options", assignment});
        EXPECT_EQ(result.exitCode, 2) << assignment;
        // Only a non-empty message is required here; its wording is not checked.
        EXPECT_FALSE(result.err.empty());
    }
}
} // namespace
