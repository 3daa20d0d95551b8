/*
 * Runs fotorake-cli commands on a crawled project whose folder is remounted read-only inside a
 * mount namespace of its own. Readers must work; writers must fail with a message and leave the
 * project file byte for byte as it was. SetUp crawls a one-picture site into the project while the
 * folder is still writable. Each test then goes through OnReadOnlyFolder, which hands its
 * arguments to RunOnReadOnlyFolder to build the unshare wrapper.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/run_cli.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
constexpr const char* kUnshare = "/usr/bin/unshare";

// fotorake-cli run in a mount namespace of its own where `folder` is mounted read-only, so the project
// cannot be changed by any means, root or not.
CliResult RunOnReadOnlyFolder(const std::filesystem::path& folder, std::vector<std::string> arguments)
{
    // The real program's path is read before FOTORAKE_CLI is pointed at unshare on the next line,
    // because the wrapper script must still exec it.
    const std::string cli = std::getenv("FOTORAKE_CLI");
    const ScopedEnvironment program("FOTORAKE_CLI", kUnshare);
    // RunCli then starts unshare with -rm (own user and mount namespaces), which runs sh. In the
    // script $0 is "sh", $1 the folder and the rest the program with its arguments. After the bind
    // mount and the read-only remount, shift drops the folder and exec runs the program; a failed
    // mount ends with status 99.
    arguments.insert(arguments.begin(),
                     {"-rm", "sh", "-c",
                      "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" \"$1\" || exit 99; shift; "
                      "exec \"$@\"",
                      "sh", folder.string(), cli});
    return RunCli(arguments);
}
} // namespace

// A crawled project in a folder of its own, which the commands below see mounted read-only.
class CliReadOnlyProject : public ::testing::Test, public CliFolder
{
protected:
    void SetUp() override
    {
        // A trial --version run on /tmp shows whether the namespace and remount work here. Any
        // non-zero status, such as 99 from a refused mount, skips the test instead of failing it.
        if (!std::filesystem::exists(kUnshare) || RunOnReadOnlyFolder("/tmp", {"--version"}).exitCode != 0)
            GTEST_SKIP() << "no read-only mount can be made here (unshare and mount in a namespace of our own)";
        std::filesystem::create_directory(projectFolder);
        HttpTestServer server;
        server.Route("/index.html", TextReply("<html><img src=\"/a.png\"></html>"));
        server.Route("/a.png", TextReply(MakePng(30, 20, 2, 8).bytes, "image/png"));
        // These commands run outside the wrapper, so the project is written normally; only the
        // tests' own commands see it read-only. The server is local to SetUp, and the crawl is
        // done with it before SetUp returns.
        ASSERT_EQ(Cli({"options", "DOWNLOAD/DELAY=0"}).exitCode, 0);
        const CliResult crawl = Cli({"crawl", server.Url("/index.html"), "--out", readOnlyProject});
        ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    }

    [[nodiscard]] CliResult OnReadOnlyFolder(std::vector<std::string> arguments) const
    {
        return RunOnReadOnlyFolder(projectFolder, InFolder(std::move(arguments)));
    }

    // Built on dir from CliFolder. Member initialisers run before SetUp, which creates this
    // folder.
    const std::filesystem::path projectFolder = dir / "project";
    const std::string readOnlyProject = (projectFolder / "p.FRP").string();
};

TEST_F(CliReadOnlyProject, PicturesAreListed)
{
    const CliResult pictures = OnReadOnlyFolder({"pictures", readOnlyProject});
    EXPECT_EQ(pictures.exitCode, 0) << pictures.err;
    EXPECT_NE(pictures.out.find("a.png"), std::string::npos) << pictures.out;
}

TEST_F(CliReadOnlyProject, SearchAndTaskListWork)
{
    EXPECT_EQ(OnReadOnlyFolder({"search", readOnlyProject, "--url", "index"}).exitCode, 0);
    EXPECT_EQ(OnReadOnlyFolder({"task", "list", readOnlyProject}).exitCode, 0);
}

TEST_F(CliReadOnlyProject, ReportFiguresArePrintedWithoutThePage)
{
    // With --no-page only the figures are printed; the plain report in the writers test below must
    // fail on the read-only folder.
    const CliResult report = OnReadOnlyFolder({"report", readOnlyProject, "--no-page"});
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("Total Pictures: 1"), std::string::npos) << report.out;
}

TEST_F(CliReadOnlyProject, WritersFailWithAMessageAndChangeNothing)
{
    const std::string before = ReadFileBytes(readOnlyProject);
    // Each of these commands needs to write the project. All three must exit 1 with something on
    // stderr, and the file must still equal the bytes read before.
    for (const std::vector<std::string>& writer :
         {std::vector<std::string>{"task", "add", readOnlyProject, "http://127.0.0.1:9/"},
          {"run", readOnlyProject, "--restart"},
          {"report", readOnlyProject}})
    {
        const CliResult refused = OnReadOnlyFolder(writer);
        EXPECT_EQ(refused.exitCode, 1) << writer[0];
        EXPECT_FALSE(refused.err.empty()) << writer[0];
    }
    EXPECT_EQ(ReadFileBytes(readOnlyProject), before);
}

TEST_F(CliReadOnlyProject, AWriterSaysTheFileSystemIsReadOnly)
{
    const CliResult added = OnReadOnlyFolder({"task", "add", readOnlyProject, "http://127.0.0.1:9/"});
    // The refusal carries the system's own text for a write to a read-only mount.
    EXPECT_NE(added.err.find("Read-only file system"), std::string::npos) << added.err;
}
