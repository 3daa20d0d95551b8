/*
 * Checks fotorake-cli's version text, its help, and its JSON output for options, reports, errors
 * and task ids. Each test runs the tool through the CliFolder fixture's Cli helper and searches
 * the captured output, error text and exit code. The help tests walk the fixed kCommands list, so
 * a command known to the tool but missing from that list goes unchecked. The JSON tests look for
 * exact fragments, which fixes both the key order and whether a value is written as a bare number
 * or a quoted text. The last test puts a small shell script named xdg-open first on PATH to
 * capture the address that report --open passes on.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"
#include "tests/support/scoped_environment.h"

using namespace fotorake;

namespace
{
class CliHelp : public ::testing::Test, public CliFolder
{
};

// Every command name that the tool help and each command's own help must cover; the order is not
// checked.
const char* const kCommands[] = {"inspect",  "links",  "options",        "profile",      "new",          "task",
                                 "password", "run",    "crawl",          "pictures",     "search",       "check",
                                 "uncheck",  "invert", "delete-checked", "copy-checked", "move-checked", "delete",
                                 "copy",     "move",   "notes",          "report",       "db",           "similar"};

TEST_F(CliHelp, VersionNamesTheProgram)
{
    const CliResult version = Cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // rfind with a start position of 0 can only match at the very beginning, so this requires the
    // output to start with the program name and a space.
    EXPECT_EQ(version.out.rfind("fotorake-cli ", 0), 0u) << version.out;
}

TEST_F(CliHelp, ToolHelpListsEveryCommandAndTheExitStatuses)
{
    const CliResult tool = Cli({"--help"});
    ASSERT_EQ(tool.exitCode, 0);
    EXPECT_NE(tool.out.find("  4  a run completed but not one page or picture could be fetched"), std::string::npos);
    // Each command must begin a help line after a two-space indent and be followed by a space, so
    // a name found only inside another word or a description does not pass.
    for (const char* command : kCommands)
        EXPECT_NE(tool.out.find(std::string("\n  ") + command + ' '), std::string::npos) << command;
}

TEST_F(CliHelp, EveryCommandsHelpShowsTheGlobalOptions)
{
    for (const char* command : kCommands)
    {
        const CliResult help = Cli({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        // --config-dir is a global option, so every command's help must show it, not just the tool
        // help.
        EXPECT_NE(help.out.find("--config-dir DIR"), std::string::npos) << command;
    }
}

// The run flags show the system options they stand in for, as they are set now.
TEST_F(CliHelp, CrawlFlagsShowTheirDefaultsAsSetNow)
{
    // Changing the setting first gives the check its meaning: the help must read the current
    // DOWNLOAD/THREAD value, and "now 9" would fail if it printed a built-in default.
    ASSERT_EQ(Cli({"options", "DOWNLOAD/THREAD=9"}).exitCode, 0);
    const CliResult crawl = Cli({"crawl", "--help"});
    for (const char* line : {"--levels N", "(default: -1)", "--page-scope S", "(default: site)", "--picture-scope S",
                             "(default: domain)", "--connections N", "(default: DOWNLOAD/THREAD, now 9)",
                             "--log FILE|-", "--timeout S", "--pause-after S", "--out PROJECT.FRP", "Exit status:"})
        EXPECT_NE(crawl.out.find(line), std::string::npos) << line;
}

TEST_F(CliHelp, TaskFlagsDefaultToTheRootRecord)
{
    EXPECT_NE(Cli({"task", "--help"}).out.find("(default: the project's root record)"), std::string::npos);
}

class CliJson : public ::testing::Test, public CliFolder
{
};

TEST_F(CliJson, OptionsAreNumbersAndTexts)
{
    const CliResult options = Cli({"--format", "json", "options"});
    ASSERT_EQ(options.exitCode, 0) << options.err;
    // The value 5 comes from the settings the fixture starts with; the trailing comma shows the
    // number is written bare, while the agent is quoted as text.
    EXPECT_NE(options.out.find("\"DOWNLOAD/THREAD\":5,"), std::string::npos) << options.out;
    EXPECT_NE(options.out.find("\"CONNECTION/AGENT\":\"Fotorake 1.0\""), std::string::npos);
    EXPECT_NE(options.out.find("\"CONNECTION/PROXYPORT\":0,"), std::string::npos);
}

TEST_F(CliJson, ReportFiguresAreNumbers)
{
    ASSERT_EQ(Cli({"new", project, "--name", "Walls"}).exitCode, 0);
    const CliResult report = Cli({"report", project, "--format", "json"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("\"totalPictures\":0,\"totalSize\":0,"), std::string::npos) << report.out;
}

TEST_F(CliJson, ErrorsAreObjectsWithTheMessageAndStatus)
{
    ASSERT_EQ(Cli({"new", project, "--name", "Walls"}).exitCode, 0);
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Each case pairs arguments with the expected exit status and part of the message; here status
    // 2 goes with bad input to an option or command, and 1 with a project or run that can't
    // proceed.
    const Case cases[] = {
        {{"options", "DOWNLOAD/RETRY=100"}, 2, "DOWNLOAD/RETRY takes a whole number from 0 to 99, got 100"},
        {{"pictures", (dir / "missing.FRP").string()}, 1, "Can't open project file "},
        {{"task", "add", project, "ftp:"}, 2, "is not an address to fetch"},
        {{"run", project}, 1, "There are no enabled tasks in this project"},
        {{"frobnicate"}, 2, "unknown command: frobnicate"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments{"--format", "json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CliResult result = Cli(arguments);
        EXPECT_EQ(result.exitCode, c.status) << c.message;
        // For the first case this builds ,"status":2} and a newline, so each JSON error must be
        // one object on one line, with the status after the message.
        const std::string ending = ",\"status\":" + std::to_string(c.status) + "}\n";
        EXPECT_EQ(result.err.rfind("{\"error\":\""), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.err.ends_with(ending)) << result.err;
    }
}

TEST_F(CliJson, TaskAddGivesTheIdAsAnObject)
{
    ASSERT_EQ(Cli({"new", project, "--name", "Walls"}).exitCode, 0);
    // A freshly created project gives its first task the id 1.
    EXPECT_EQ(Cli({"--format", "json", "task", "add", project, "http://example.org/"}).out, "{\"id\":1}\n");
}

class CliReport : public ::testing::Test, public CliFolder
{
};

// The browser is handed the page's absolute address, also for a project named by a relative path.
TEST_F(CliReport, OpenHandsTheBrowserTheAbsoluteFileAddress)
{
    ASSERT_EQ(Cli({"new", project}).exitCode, 0);
    // The script writes its first argument to the file "opened"; owner_all makes it executable,
    // and putting its folder ahead of the inherited PATH makes the CLI find it before any
    // installed opener.
    const std::filesystem::path bin = dir / "bin";
    std::filesystem::create_directory(bin);
    WriteFileBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (dir / "opened").string() + "\"\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // The ScopedEnvironment object holds the changed PATH for the rest of this test.
    const ScopedEnvironment path("PATH", bin.string() + ":" + std::getenv("PATH"));

    // The project is named by a path relative to the working folder, so the CLI must make the
    // address absolute itself; the assertion makes sure relative() did not return a path starting
    // with a slash.
    const std::string relative = std::filesystem::relative(project, std::filesystem::current_path()).string();
    ASSERT_NE(relative.front(), '/');
    const CliResult report = Cli({"report", relative, "--open"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(ReadFileBytes(dir / "opened"),
              "file://" + std::filesystem::weakly_canonical(dir / "p.files" / "Report.htm").string());
}
} // namespace
