#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/http_test_server.h"
#include "tests/support/run_cli.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

namespace
{
constexpr const char* kUnshare = "/usr/bin/unshare";

// fotorake-cli run in a mount namespace of its own where `folder` is mounted read-only, so the project
// cannot be changed by any means, root or not.
CliResult RunOnReadOnlyFolder(const std::filesystem::path& folder, std::vector<std::string> arguments)
{
    const std::string cli = std::getenv("FOTORAKE_CLI");
    const ScopedEnvironment program("FOTORAKE_CLI", kUnshare);
    arguments.insert(arguments.begin(),
                     {"-rm", "sh", "-c",
                      "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" \"$1\" || exit 99; shift; "
                      "exec \"$@\"",
                      "sh", folder.string(), cli});
    return RunCli(arguments);
}
} // namespace

TEST(CliReadOnlyProject, ReadersWorkAndWritersAreToldWhy)
{
    if (!std::filesystem::exists(kUnshare) || RunOnReadOnlyFolder("/tmp", {"--version"}).exitCode != 0)
        GTEST_SKIP() << "no read-only mount can be made here (unshare and mount in a namespace of our own)";
    TempDir dir;
    const std::filesystem::path projectFolder = dir / "project";
    std::filesystem::create_directory(projectFolder);
    const std::string project = (projectFolder / "p.FRP").string();
    const std::vector<std::string> settings = {"--config-dir", (dir / "settings").string()};
    const auto cli = [&settings](std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), settings.begin(), settings.end());
        return arguments;
    };
    HttpTestServer server;
    server.Route("/index.html", TextReply("<html><img src=\"/a.png\"></html>"));
    server.Route("/a.png", TextReply(MakePng(30, 20, 2, 8).bytes, "image/png"));
    ASSERT_EQ(RunCli(cli({"options", "DOWNLOAD/DELAY=0"})).exitCode, 0);
    const CliResult crawl = RunCli(cli({"crawl", server.Url("/index.html"), "--out", project}));
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;

    const CliResult pictures = RunOnReadOnlyFolder(projectFolder, cli({"pictures", project}));
    EXPECT_EQ(pictures.exitCode, 0) << pictures.err;
    EXPECT_NE(pictures.out.find("a.png"), std::string::npos) << pictures.out;
    EXPECT_EQ(RunOnReadOnlyFolder(projectFolder, cli({"search", project, "--url", "index"})).exitCode, 0);
    EXPECT_EQ(RunOnReadOnlyFolder(projectFolder, cli({"task", "list", project})).exitCode, 0);
    const CliResult report = RunOnReadOnlyFolder(projectFolder, cli({"report", project, "--no-page"}));
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("Total Pictures: 1"), std::string::npos) << report.out;

    const std::string before = ReadFileBytes(project);
    for (const std::vector<std::string>& writer :
         {std::vector<std::string>{"task", "add", project, "http://127.0.0.1:9/"},
          {"run", project, "--restart"},
          {"report", project}})
    {
        const CliResult refused = RunOnReadOnlyFolder(projectFolder, cli(writer));
        EXPECT_EQ(refused.exitCode, 1) << writer[0];
        EXPECT_FALSE(refused.err.empty()) << writer[0];
    }
    const CliResult added = RunOnReadOnlyFolder(projectFolder, cli({"task", "add", project, "http://127.0.0.1:9/"}));
    EXPECT_NE(added.err.find("Read-only file system"), std::string::npos) << added.err;
    EXPECT_EQ(ReadFileBytes(project), before);
}
