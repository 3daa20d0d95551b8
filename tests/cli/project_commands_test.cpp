#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/project.h"
#include "tests/support/run_cli.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

namespace
{
// Runs fotorake-cli with the settings and the profile file in one temporary folder, on its p.FRP.
struct CliFolder
{
    CliResult Run(std::vector<std::string> arguments, const std::string& input = {}) const
    {
        arguments.insert(arguments.begin(),
                         {"--config-dir", dir.Path().string(), "--profiles", (dir / "Fotorake.prf").string()});
        return RunCli(arguments, input);
    }

    TempDir dir;
    const std::string project = (dir / "p.FRP").string();
};

// The project file as the model reads it.
CProject Opened(const std::string& file, std::optional<std::string> password = std::nullopt)
{
    CProject project;
    ScriptedPrompter prompter;
    if (password)
        prompter.passwords = {*password};
    EXPECT_EQ(project.OpenProjectFile(file, prompter), 1);
    return project;
}

constexpr std::size_t kRecordSize = 3500;
} // namespace

TEST(CliProject, NewMakesTheFileAndFolderAndNeverReplacesAFile)
{
    CliFolder cli;
    auto result = cli.Run({"new", cli.project, "--name", "Walls"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(std::filesystem::file_size(cli.project), 2254u + kRecordSize);
    EXPECT_TRUE(std::filesystem::is_directory(cli.dir / "p.files"));
    const CProject project = Opened(cli.project);
    ASSERT_EQ(project.RecordCount(), 1u);
    EXPECT_STREQ(project.Records()[0].name, "Walls");
    EXPECT_EQ(project.Records()[0].options.profile, 2);

    const std::string before = ReadFileBytes(cli.project);
    result = cli.Run({"new", cli.project});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(ReadFileBytes(cli.project) == before);
}

TEST(CliProject, TaskAddPrintsTheIdAndTakesEveryOption)
{
    CliFolder cli;
    ASSERT_EQ(cli.Run({"profile", "add"}).exitCode, 0);
    ASSERT_EQ(cli.Run({"new", cli.project}).exitCode, 0);
    auto result = cli.Run({"task", "add", cli.project, "http://example.com/a/"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1\n");
    result = cli.Run({"task",
                      "add",
                      cli.project,
                      "http://example.com/b/",
                      "--name",
                      "second",
                      "--levels",
                      "0",
                      "--page-scope",
                      "directory",
                      "--picture-scope",
                      "domain",
                      "--page-include",
                      "gallery;photo",
                      "--page-exclude",
                      "forum",
                      "--picture-include",
                      ".jpg",
                      "--picture-exclude",
                      "thumb",
                      "--profile",
                      "1",
                      "--no-scripts",
                      "--account",
                      "me",
                      "--site-password-stdin"},
                     "s3cret\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "2\n");

    const CProject project = Opened(cli.project);
    const _TaskInfo* first = project.FindTask(1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "new task 1");
    EXPECT_EQ(first->options.profile, 2) << "defaults come from the root record";
    EXPECT_EQ(first->options.levels, -1);
    const _TaskInfo* second = project.FindTask(2);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->name, "second");
    EXPECT_STREQ(second->url, "http://example.com/b/");
    EXPECT_EQ(second->options.levels, 0);
    EXPECT_EQ(second->options.pageScope, 0);
    EXPECT_EQ(second->options.pictureScope, 2);
    EXPECT_STREQ(second->options.pageInclude, "gallery;photo");
    EXPECT_STREQ(second->options.pageExclude, "forum");
    EXPECT_STREQ(second->options.pictureInclude, ".jpg");
    EXPECT_STREQ(second->options.pictureExclude, "thumb");
    EXPECT_EQ(second->options.profile, 1);
    EXPECT_EQ(second->options.scripts, 0);
    EXPECT_STREQ(second->options.account, "me");
    EXPECT_STREQ(second->options.password, "s3cret");
    EXPECT_EQ(second->options.needsLogin, 1);
}

TEST(CliProject, BadTaskArgumentsAreUsageErrors)
{
    CliFolder cli;
    ASSERT_EQ(cli.Run({"new", cli.project}).exitCode, 0);
    const std::string before = ReadFileBytes(cli.project);
    const std::vector<std::vector<std::string>> commands = {
        {"task", "add", cli.project},
        {"task", "add", cli.project, "http://a/", "--levels", "1000"},
        {"task", "add", cli.project, "http://a/", "--levels", "-2"},
        {"task", "add", cli.project, "http://a/", "--page-scope", "galaxy"},
        {"task", "add", cli.project, "http://a/", "--scripts", "--no-scripts"},
        {"task", "add", cli.project, "http://a/", "--bogus"},
        {"task", "set", cli.project, "x", "--levels", "1"},
        {"task", "frob", cli.project},
        {"task", "enable", cli.project, "some"},
    };
    for (const auto& command : commands)
        EXPECT_EQ(cli.Run(command).exitCode, 2) << command.back();
    EXPECT_EQ(cli.Run({"task", "add", cli.project, "http://a/", "--profile", "7"}).exitCode, 1) << "no such profile";
    EXPECT_TRUE(ReadFileBytes(cli.project) == before);
}

TEST(CliProject, TaskSetChangesOnlyWhatIsGiven)
{
    CliFolder cli;
    ASSERT_EQ(cli.Run({"new", cli.project}).exitCode, 0);
    ASSERT_EQ(cli.Run({"task", "add", cli.project, "http://a/", "--levels", "3", "--account", "me"}).exitCode, 0);
    auto result = cli.Run({"task", "set", cli.project, "1", "--url", "http://b/", "--picture-scope", "site"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = cli.Run({"task", "set", cli.project, "0", "--levels", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(cli.Run({"task", "set", cli.project, "5", "--levels", "2"}).exitCode, 1);

    const CProject project = Opened(cli.project);
    const _TaskInfo* task = project.FindTask(1);
    EXPECT_STREQ(task->url, "http://b/");
    EXPECT_EQ(task->options.pictureScope, 1);
    EXPECT_EQ(task->options.levels, 3);
    EXPECT_STREQ(task->options.account, "me");
    EXPECT_EQ(project.Records()[0].options.levels, 2) << "id 0 sets the project's defaults";
}

TEST(CliProject, TaskListShowsEveryRecordButNeverTheSitePassword)
{
    CliFolder cli;
    ASSERT_EQ(cli.Run({"new", cli.project, "--name", "Walls"}).exitCode, 0);
    ASSERT_EQ(cli.Run({"task", "add", cli.project, "http://a/", "--name", "tab\there", "--page-scope", "site",
                       "--site-password-stdin"},
                      "hidden-secret\n")
                  .exitCode,
              0);
    auto result = cli.Run({"task", "list", cli.project});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "id\tstate\tname\turl\tprofile\tlevels\tpageScope\tpictureScope\tscripts\tneedsLogin"
                          "\taccount\tpageInclude\tpageExclude\tpictureInclude\tpictureExclude\n"
                          "0\tenabled\tWalls\t\t2\t-1\tanywhere\tanywhere\t1\t0\t\t\t\t\t\n"
                          "1\tenabled\ttab here\thttp://a/\t2\t-1\tsite\tanywhere\t1\t1\t\t\t\t\t\n");
    result = cli.Run({"--format", "json", "task", "list", cli.project});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(R"({"id":1,"name":"tab\u0009here","url":"http://a/","state":0,"profile":2,)"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("hidden-secret"), std::string::npos);
}

TEST(CliProject, EnableDisableAndRemoveTasks)
{
    CliFolder cli;
    ASSERT_EQ(cli.Run({"new", cli.project}).exitCode, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(cli.Run({"task", "add", cli.project, "http://a/"}).exitCode, 0);

    EXPECT_EQ(cli.Run({"task", "disable", cli.project, "all"}).exitCode, 0);
    EXPECT_EQ(cli.Run({"task", "enable", cli.project, "2"}).exitCode, 0);
    EXPECT_EQ(cli.Run({"task", "enable", cli.project, "0"}).exitCode, 1);
    EXPECT_EQ(cli.Run({"task", "enable", cli.project, "9"}).exitCode, 1);
    {
        const CProject project = Opened(cli.project);
        EXPECT_EQ(project.Records()[0].state, 0);
        EXPECT_EQ(project.FindTask(1)->state, 1);
        EXPECT_EQ(project.FindTask(2)->state, 0);
        EXPECT_EQ(project.FindTask(3)->state, 1);
    }

    const auto size = std::filesystem::file_size(cli.project);
    auto result = cli.Run({"task", "remove", cli.project, "2"});
    EXPECT_EQ(result.exitCode, 3) << "without an answer the safe answer is No";
    EXPECT_EQ(std::filesystem::file_size(cli.project), size);
    result = cli.Run({"--yes", "task", "remove", cli.project, "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("Are you sure to remove this task and it's pictures?"), std::string::npos);
    EXPECT_EQ(size - std::filesystem::file_size(cli.project), kRecordSize);
    EXPECT_EQ(cli.Run({"--yes", "task", "remove", cli.project, "0"}).exitCode, 1);
    EXPECT_EQ(cli.Run({"--yes", "task", "remove", cli.project, "2"}).exitCode, 1);
    ASSERT_EQ(cli.Run({"--yes", "task", "remove", cli.project, "all"}).exitCode, 0);
    EXPECT_EQ(Opened(cli.project).RecordCount(), 1u);
    EXPECT_EQ(cli.Run({"task", "add", cli.project, "http://a/"}).out, "4\n");
}

TEST(CliProject, PasswordGuardsTheProject)
{
    CliFolder cli;
    ASSERT_EQ(cli.Run({"new", cli.project}).exitCode, 0);
    auto result = cli.Run({"--password-stdin", "password", cli.project}, "one\ntwo\nsecret\nsecret\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "Password is not same\n");

    result = cli.Run({"task", "list", cli.project});
    EXPECT_EQ(result.exitCode, 1) << "no password, no project";
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("has a password"), std::string::npos);
    result = cli.Run({"--password-stdin", "task", "list", cli.project}, "wrong\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Invalidate Password"), std::string::npos);
    result = cli.Run({"--password-stdin", "task", "add", cli.project, "http://a/", "--site-password-stdin"},
                     "secret\nsite\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_STREQ(Opened(cli.project, "secret").FindTask(1)->options.password, "site");

    result = cli.Run({"--password-stdin", "password", cli.project}, "secret\nnew\n");
    EXPECT_EQ(result.exitCode, 3) << "the confirmation never came";
    result = cli.Run({"--password-stdin", "password", cli.project}, "secret\n\n\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(cli.project)[19], '0');
    EXPECT_EQ(cli.Run({"task", "list", cli.project}).exitCode, 0) << "an empty password removes it";
}

TEST(CliProject, ForeignOrMissingFilesAreRefused)
{
    CliFolder cli;
    WriteFileBytes(cli.dir / "bad.FRP", "not a project");
    auto result = cli.Run({"task", "list", (cli.dir / "bad.FRP").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("is not a Fotorake project file"), std::string::npos);
    EXPECT_TRUE(ReadFileBytes(cli.dir / "bad.FRP") == "not a project");
    result = cli.Run({"task", "list", (cli.dir / "none.FRP").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.err.empty());
}
