#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/profile_list.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace
{
// Runs fotorake-cli with the settings and the profile file in one temporary folder.
struct CliFolder
{
    CliResult Run(std::vector<std::string> arguments, const std::string& input = {}) const
    {
        arguments.insert(arguments.begin(),
                         {"--config-dir", dir.Path().string(), "--profiles", (dir / "Fotorake.prf").string()});
        return RunCli(arguments, input);
    }
    [[nodiscard]] std::string Path(const char* name) const { return (dir / name).string(); }

    TempDir dir;
};

CProfileList LoadedProfiles(const CliFolder& folder)
{
    CProfileList profiles;
    EXPECT_EQ(profiles.LoadProfiles(folder.dir / "Fotorake.prf"), 1);
    return profiles;
}
} // namespace

TEST(CliProfile, AddSetAndListEveryField)
{
    CliFolder cli;
    auto result = cli.Run({"profile", "list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "id\tname\tminSize\tmaxSize\tminDepth\tmaxDepth\tminWidth\tmaxWidth\tminHeight\tmaxHeight"
                          "\tgetJpg\tminDpi\tmaxDpi\tgetGif\tonlyAnimatedGif\tgetBmp\tgetTif\tgetPcx\tgetPng\tgetMpg"
                          "\tgetRm\tgetAvi\tgetWmf\tgetAsf\n"
                          "0\tProfile\t0\t0\t0\t0\t0\t0\t0\t0\t1\t0\t0\t1\t0\t1\t1\t1\t1\t0\t0\t0\t1\t0\n");
    EXPECT_FALSE(std::filesystem::exists(cli.dir / "Fotorake.prf")) << "listing writes nothing";

    result = cli.Run({"profile", "add", "big", "minWidth=800", "getGif=0", "minDpi=-5"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1\n");
    result = cli.Run({"profile", "add"});
    EXPECT_EQ(result.out, "2\n");
    result = cli.Run({"profile", "set", "1", "maxSize=4294967295", "name=Large", "onlyAnimatedGif=1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(std::filesystem::file_size(cli.dir / "Fotorake.prf"), 4u + 3 * 124);

    const CProfileList profiles = LoadedProfiles(cli);
    const _ProfileInfo* large = profiles.FindProfile(1);
    ASSERT_NE(large, nullptr);
    EXPECT_STREQ(large->name, "Large");
    EXPECT_EQ(large->minWidth, 800u);
    EXPECT_EQ(large->maxSize, 4294967295u);
    EXPECT_EQ(large->minDpi, -5);
    EXPECT_EQ(large->getGif, 0);
    EXPECT_EQ(large->onlyAnimatedGif, 1);
    EXPECT_STREQ(profiles.FindProfile(2)->name, "new profile 2");

    result = cli.Run({"--format", "json", "profile", "list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(R"({"id":1,"name":"Large","minSize":0,"maxSize":4294967295,)"), std::string::npos)
        << result.out;
}

TEST(CliProfile, BadAssignmentsAreUsageErrorsAndChangeNothing)
{
    CliFolder cli;
    ASSERT_EQ(cli.Run({"profile", "add", "keep"}).exitCode, 0);
    const std::string before = ReadFileBytes(cli.dir / "Fotorake.prf");
    const std::vector<std::vector<std::string>> commands = {
        {"profile", "set", "1", "minWidth=-1"},
        {"profile", "set", "1", "getGif=2"},
        {"profile", "set", "1", "id=5"},
        {"profile", "set", "1", "minDpi=40000"},
        {"profile", "set", "1", "maxSize=4294967296"},
        {"profile", "set", "1"},
        {"profile", "add", "x", "nope=1"},
        {"profile", "set", "one", "minWidth=1"},
        {"profile", "frobnicate"},
    };
    for (const auto& command : commands)
    {
        const auto result = cli.Run(command);
        EXPECT_EQ(result.exitCode, 2) << command.back() << ": " << result.err;
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_EQ(cli.Run({"profile", "set", "9", "minWidth=1"}).exitCode, 1);
    EXPECT_TRUE(ReadFileBytes(cli.dir / "Fotorake.prf") == before);
}

TEST(CliProfile, RemovalRefusalsPrintTheirMessages)
{
    CliFolder cli;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(cli.Run({"profile", "add"}).exitCode, 0);
    ASSERT_EQ(cli.Run({"new", cli.Path("p.FRP")}).exitCode, 0);
    ASSERT_EQ(cli.Run({"task", "add", cli.Path("p.FRP"), "http://example.com/", "--profile", "3", "--name", "walls"})
                  .exitCode,
              0);

    struct Case
    {
        const char* id;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"0", 1, "The root profile can't be removed.\n"},
        {"9", 1, "No profile with id 9.\n"},
        {"2", 1, "Sorry,can't remove this profile,the project default option is using it.\n"},
        {"3", 1, "Sorry,can't remove this profile,the task 'walls' is using it.\n"},
    };
    for (const auto& c : cases)
    {
        const auto result = cli.Run({"profile", "remove", c.id, "--project", cli.Path("p.FRP")});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.id;
        EXPECT_EQ(result.err, c.message);
    }
    EXPECT_EQ(std::filesystem::file_size(cli.dir / "Fotorake.prf"), 4u + 4 * 124);

    const auto result = cli.Run({"profile", "remove", "1", "--project", cli.Path("p.FRP")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(std::filesystem::file_size(cli.dir / "Fotorake.prf"), 4u + 3 * 124);
    EXPECT_EQ(cli.Run({"profile", "add"}).out, "4\n") << "ids are not reused";
}

TEST(CliProfile, RemovalChecksTheRememberedProjectByDefault)
{
    CliFolder cli;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(cli.Run({"profile", "add"}).exitCode, 0);
    ASSERT_EQ(cli.Run({"new", cli.Path("p.FRP")}).exitCode, 0);
    WriteFileBytes(cli.dir / "Fotorake.conf", "[PROJECT]\nRECENT=" + cli.Path("p.FRP") + "\n");
    const auto result = cli.Run({"profile", "remove", "2"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Sorry,can't remove this profile,the project default option is using it.\n");
}
