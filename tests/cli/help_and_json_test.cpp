#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_cli.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace
{
struct CliFolder
{
    CliResult Run(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(),
                         {"--config-dir", dir.Path().string(), "--profiles", (dir / "Fotorake.prf").string()});
        return RunCli(arguments);
    }

    TempDir dir;
    const std::string project = (dir / "p.FRP").string();
};
} // namespace

TEST(CliHelp, VersionAndEveryCommandsHelpWithFlagsAndDefaults)
{
    CliFolder cli;
    const CliResult version = cli.Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("fotorake-cli ", 0), 0u) << version.out;

    const CliResult tool = cli.Run({"--help"});
    ASSERT_EQ(tool.exitCode, 0);
    EXPECT_NE(tool.out.find("  4  a run completed but not one page or picture could be fetched"), std::string::npos);
    for (const char* command : {"inspect",      "links",        "options", "profile", "new",
                                "task",         "password",     "run",     "crawl",   "pictures",
                                "search",       "check",        "uncheck", "invert",  "delete-checked",
                                "copy-checked", "move-checked", "delete",  "copy",    "move",
                                "notes",        "report",       "db"})
    {
        EXPECT_NE(tool.out.find(std::string("\n  ") + command + ' '), std::string::npos) << command;
        const CliResult help = cli.Run({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_NE(help.out.find("--config-dir DIR"), std::string::npos) << command;
    }

    // The run flags show the system options they stand in for, as they are set now.
    ASSERT_EQ(cli.Run({"options", "DOWNLOAD/THREAD=9"}).exitCode, 0);
    const CliResult crawl = cli.Run({"crawl", "--help"});
    for (const char* line : {"--levels N", "(default: -1)", "--page-scope S", "(default: site)", "--picture-scope S",
                             "(default: domain)", "--connections N", "(default: DOWNLOAD/THREAD, now 9)",
                             "--log FILE|-", "--timeout S", "--pause-after S", "--out PROJECT.FRP", "Exit status:"})
        EXPECT_NE(crawl.out.find(line), std::string::npos) << line;
    EXPECT_NE(cli.Run({"task", "--help"}).out.find("(default: the project's root record)"), std::string::npos);
}

TEST(CliJson, FiguresAreNumbersAndErrorsAreObjects)
{
    CliFolder cli;
    const CliResult options = cli.Run({"--format", "json", "options"});
    ASSERT_EQ(options.exitCode, 0) << options.err;
    EXPECT_NE(options.out.find("\"DOWNLOAD/THREAD\":5,"), std::string::npos) << options.out;
    EXPECT_NE(options.out.find("\"CONNECTION/AGENT\":\"Fotorake 1.0\""), std::string::npos);
    EXPECT_NE(options.out.find("\"CONNECTION/PROXYPORT\":0,"), std::string::npos);

    ASSERT_EQ(cli.Run({"new", cli.project, "--name", "Walls"}).exitCode, 0);
    const CliResult report = cli.Run({"report", cli.project, "--format", "json"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("\"totalPictures\":0,\"totalSize\":0,"), std::string::npos) << report.out;

    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"options", "DOWNLOAD/RETRY=100"}, 2, "DOWNLOAD/RETRY takes a whole number from 0 to 99, got 100"},
        {{"pictures", (cli.dir / "missing.FRP").string()}, 1, "Can't open project file "},
        {{"task", "add", cli.project, "ftp:"}, 2, "is not an address to fetch"},
        {{"run", cli.project}, 1, "There are no enabled tasks in this project"},
        {{"frobnicate"}, 2, "unknown command: frobnicate"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments{"--format", "json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CliResult result = cli.Run(arguments);
        EXPECT_EQ(result.exitCode, c.status) << c.message;
        const std::string ending = ",\"status\":" + std::to_string(c.status) + "}\n";
        EXPECT_EQ(result.err.rfind("{\"error\":\""), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.err.ends_with(ending)) << result.err;
    }
    EXPECT_EQ(cli.Run({"--format", "json", "task", "add", cli.project, "http://example.org/"}).out, "{\"id\":1}\n");
}

// The browser is handed the page's absolute address, also for a project named by a relative path.
TEST(CliReport, OpenHandsTheBrowserTheAbsoluteFileAddress)
{
    CliFolder cli;
    ASSERT_EQ(cli.Run({"new", cli.project}).exitCode, 0);
    const std::filesystem::path bin = cli.dir / "bin";
    std::filesystem::create_directory(bin);
    WriteFileBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (cli.dir / "opened").string() + "\"\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const ScopedEnvironment path("PATH", bin.string() + ":" + std::getenv("PATH"));

    const std::string relative = std::filesystem::relative(cli.project, std::filesystem::current_path()).string();
    ASSERT_NE(relative.front(), '/');
    const CliResult report = cli.Run({"report", relative, "--open"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(ReadFileBytes(cli.dir / "opened"),
              "file://" + std::filesystem::weakly_canonical(cli.dir / "p.files" / "Report.htm").string());
}
