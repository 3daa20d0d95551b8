/*
 * Runs project commands through CliFolder: "new", "task add", "set", "list", "enable", "disable",
 * "remove" and "password". Results are checked by reopening the file with ProjectRecords through a
 * ScriptedPrompter that answers the password prompt. Each task record takes kRecordSize bytes, so
 * file sizes count records, and commands that are refused must leave the file's bytes unchanged.
 * Exit code 2 is a usage error, 1 a failure such as a missing task, profile or password, and 3 a
 * cancelled action. Fixtures derived from CliProject build a project with tasks, a listable task
 * with a site password, or a project guarded by a password.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/project_records.h"
#include "tests/support/cli_folder.h"
#include "tests/support/scripted_prompter.h"

using namespace fotorake;

namespace
{
// The tests expect each task record in the project file, the root one included, to take this many
// bytes.
constexpr std::size_t kRecordSize = 3500;

// A project made by fotorake-cli in the folder, and the project file as the model reads it.
class CliProject : public ::testing::Test, public CliFolder
{
protected:
    // Runs "new project" with any extra options and fails the test at once if the tool refuses.
    void MakeProject(std::vector<std::string> options = {}) const
    {
        std::vector<std::string> arguments = {"new", project};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const CliResult made = Cli(arguments);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    // The prompter is given a password only when one is passed. OpenProjectFile must return 1;
    // EXPECT rather than ASSERT because the function returns a value.
    [[nodiscard]] ProjectRecords Opened(std::optional<std::string> password = std::nullopt) const
    {
        ProjectRecords opened;
        ScriptedPrompter prompter;
        if (password)
            prompter.passwords = {*password};
        EXPECT_EQ(opened.OpenProjectFile(project, prompter), 1);
        return opened;
    }
};

TEST_F(CliProject, NewMakesTheFileAndFolderWithTheName)
{
    const CliResult result = Cli({"new", project, "--name", "Walls"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A new project is 2254 bytes plus one record, the root, which holds the project's default
    // task options.
    EXPECT_EQ(std::filesystem::file_size(project), 2254u + kRecordSize);
    // The pictures folder "p.files" is made in the same folder as the project file.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "p.files"));
    const ProjectRecords made = Opened();
    ASSERT_EQ(made.RecordCount(), 1u);
    EXPECT_STREQ(made.Records()[0].name, "Walls");
    EXPECT_EQ(made.Records()[0].options.profile, 0) << "no profile: a new task takes every picture";
}

TEST_F(CliProject, NewNeverReplacesAFile)
{
    MakeProject({"--name", "Walls"});
    const std::string before = ReadFileBytes(project);
    EXPECT_EQ(Cli({"new", project}).exitCode, 1);
    EXPECT_TRUE(ReadFileBytes(project) == before);
}

TEST_F(CliProject, TaskAddPrintsTheIdAndTakesItsDefaultsFromTheRoot)
{
    MakeProject();
    const CliResult result = Cli({"task", "add", project, "http://example.com/a/"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1\n");
    const ProjectRecords made = Opened();
    const TaskRecord* first = made.FindTask(1);
    ASSERT_NE(first, nullptr);
    // An unnamed task is named from its id.
    EXPECT_STREQ(first->name, "new task 1");
    // A new project's root record: every picture, pages of the site three levels deep.
    EXPECT_EQ(first->options.profile, 0) << "defaults come from the root record";
    EXPECT_EQ(first->options.levels, 3);
    EXPECT_EQ(first->options.pageScope, kScopeSite);
    EXPECT_EQ(first->options.pictureScope, kScopeAnywhere);
}

TEST_F(CliProject, TaskAddTakesEveryOption)
{
    ASSERT_EQ(Cli({"profile", "add"}).exitCode, 0);
    MakeProject();
    ASSERT_EQ(Cli({"task", "add", project, "http://example.com/a/"}).exitCode, 0);
    // The site password is read from standard input ("s3cret\n") because of --site-password-stdin,
    // so it never appears in the arguments.
    const CliResult result = Cli({"task",
                                  "add",
                                  project,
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

    const ProjectRecords made = Opened();
    const TaskRecord* second = made.FindTask(2);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->name, "second");
    EXPECT_STREQ(second->url, "http://example.com/b/");
    EXPECT_EQ(second->options.levels, 0);
    // "directory" is stored as page scope 0, "domain" as picture scope 2 and, further down, "site"
    // as picture scope 1.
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
    // needsLogin is stored as 1 after an account and a site password were given; the list test
    // below shows the site password alone sets it too.
    EXPECT_EQ(second->options.needsLogin, 1);
}

TEST_F(CliProject, BadTaskArgumentsAreUsageErrorsAndChangeNothing)
{
    MakeProject();
    const std::string before = ReadFileBytes(project);
    // Each line breaks one rule: no URL, levels above 999 or below -1, an unknown scope name,
    // contradictory script flags, an unknown option, a non-numeric id, an unknown subcommand, and
    // a target that is neither an id nor "all".
    const std::vector<std::vector<std::string>> commands = {
        {"task", "add", project},
        {"task", "add", project, "http://a/", "--levels", "1000"},
        {"task", "add", project, "http://a/", "--levels", "-2"},
        {"task", "add", project, "http://a/", "--page-scope", "galaxy"},
        {"task", "add", project, "http://a/", "--scripts", "--no-scripts"},
        {"task", "add", project, "http://a/", "--bogus"},
        {"task", "set", project, "x", "--levels", "1"},
        {"task", "frob", project},
        {"task", "enable", project, "some"},
    };
    for (const auto& command : commands)
        EXPECT_EQ(Cli(command).exitCode, 2) << command.back();
    EXPECT_TRUE(ReadFileBytes(project) == before);
}

TEST_F(CliProject, TaskAddWithAMissingProfileFailsAndChangesNothing)
{
    MakeProject();
    const std::string before = ReadFileBytes(project);
    // A missing profile is a failure (1), not a usage error, and is detected before anything is
    // written.
    EXPECT_EQ(Cli({"task", "add", project, "http://a/", "--profile", "7"}).exitCode, 1);
    EXPECT_TRUE(ReadFileBytes(project) == before);
}

// A project with one task of three levels and an account.
class CliTaskSet : public CliProject
{
protected:
    void SetUp() override
    {
        MakeProject();
        ASSERT_EQ(Cli({"task", "add", project, "http://a/", "--levels", "3", "--account", "me"}).exitCode, 0);
    }
};

TEST_F(CliTaskSet, ChangesOnlyWhatIsGiven)
{
    // Only the URL and picture scope are given, so levels and account must keep what SetUp stored.
    const CliResult result = Cli({"task", "set", project, "1", "--url", "http://b/", "--picture-scope", "site"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ProjectRecords made = Opened();
    const TaskRecord* task = made.FindTask(1);
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task->url, "http://b/");
    EXPECT_EQ(task->options.pictureScope, 1);
    EXPECT_EQ(task->options.levels, 3);
    EXPECT_STREQ(task->options.account, "me");
}

TEST_F(CliTaskSet, IdZeroSetsTheProjectsDefaults)
{
    // Id 0 addresses the root record, the project's default options, which set accepts even though
    // enable and remove refuse it.
    const CliResult result = Cli({"task", "set", project, "0", "--levels", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Opened().Records()[0].options.levels, 2);
}

TEST_F(CliTaskSet, AMissingTaskFails)
{
    EXPECT_EQ(Cli({"task", "set", project, "5", "--levels", "2"}).exitCode, 1);
}

// A project "Walls" with a task whose name has a tab and whose site password is secret.
class CliTaskList : public CliProject
{
protected:
    void SetUp() override
    {
        MakeProject({"--name", "Walls"});
        // The tab in the name checks escaping in both output formats, and the site password from
        // standard input must never be listed.
        ASSERT_EQ(Cli({"task", "add", project, "http://a/", "--name", "tab\there", "--page-scope", "site",
                       "--site-password-stdin"},
                      "hidden-secret\n")
                      .exitCode,
                  0);
    }
};

TEST_F(CliTaskList, ShowsEveryRecordAsTextWithoutTheSitePassword)
{
    const CliResult result = Cli({"task", "list", project});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // In text output the tab inside the name becomes a space so columns stay aligned. The root row
    // has an empty URL, and needsLogin shows 1 for the task given a site password but no account.
    EXPECT_EQ(result.out, "id\tstate\tname\turl\tprofile\tlevels\tpageScope\tpictureScope\tscripts\tneedsLogin"
                          "\taccount\tpageInclude\tpageExclude\tpictureInclude\tpictureExclude\toriginalsOnly\n"
                          "0\tenabled\tWalls\t\t0\t3\tsite\tanywhere\t1\t0\t\t\t\t\t\t0\n"
                          "1\tenabled\ttab here\thttp://a/\t0\t3\tsite\tanywhere\t1\t1\t\t\t\t\t\t0\n");
}

TEST_F(CliTaskList, ShowsEveryRecordAsJsonWithoutTheSitePassword)
{
    const CliResult result = Cli({"--format", "json", "task", "list", project});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(R"({"id":1,"name":"tab\u0009here","url":"http://a/","state":0,"profile":0,)"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("hidden-secret"), std::string::npos);
}

// A project with three tasks.
class CliTaskStates : public CliProject
{
protected:
    void SetUp() override
    {
        MakeProject();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Cli({"task", "add", project, "http://a/"}).exitCode, 0);
    }
};

TEST_F(CliTaskStates, DisableAllAndEnableOne)
{
    // state 0 is enabled and 1 disabled. "all" leaves the root record at 0, as the check on
    // Records()[0] shows.
    EXPECT_EQ(Cli({"task", "disable", project, "all"}).exitCode, 0);
    EXPECT_EQ(Cli({"task", "enable", project, "2"}).exitCode, 0);
    const ProjectRecords made = Opened();
    EXPECT_EQ(made.Records()[0].state, 0);
    EXPECT_EQ(made.FindTask(1)->state, 1);
    EXPECT_EQ(made.FindTask(2)->state, 0);
    EXPECT_EQ(made.FindTask(3)->state, 1);
}

TEST_F(CliTaskStates, TheRootOrAMissingTaskCannotBeEnabled)
{
    EXPECT_EQ(Cli({"task", "enable", project, "0"}).exitCode, 1);
    EXPECT_EQ(Cli({"task", "enable", project, "9"}).exitCode, 1);
}

TEST_F(CliTaskStates, RemovalWithoutAnAnswerRemovesNothing)
{
    const auto size = std::filesystem::file_size(project);
    // Without --yes the confirmation gets no answer and counts as No, so the command is cancelled
    // with exit code 3.
    EXPECT_EQ(Cli({"task", "remove", project, "2"}).exitCode, 3) << "without an answer the safe answer is No";
    EXPECT_EQ(std::filesystem::file_size(project), size);
}

TEST_F(CliTaskStates, RemovalWithYesAsksAndDropsTheRecord)
{
    const auto size = std::filesystem::file_size(project);
    const CliResult result = Cli({"--yes", "task", "remove", project, "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The question is still written to standard error when --yes answers it.
    EXPECT_NE(result.err.find("Are you sure you want to remove this task and its pictures?"), std::string::npos);
    // The file shrinks by exactly one record, so the task is removed, not just marked.
    EXPECT_EQ(size - std::filesystem::file_size(project), kRecordSize);
}

TEST_F(CliTaskStates, TheRootOrARemovedTaskCannotBeRemoved)
{
    ASSERT_EQ(Cli({"--yes", "task", "remove", project, "2"}).exitCode, 0);
    EXPECT_EQ(Cli({"--yes", "task", "remove", project, "0"}).exitCode, 1);
    // Removing the same id a second time fails, because that task is gone.
    EXPECT_EQ(Cli({"--yes", "task", "remove", project, "2"}).exitCode, 1);
}

TEST_F(CliTaskStates, RemovingAllKeepsTheRootAndIdsAreNotReused)
{
    ASSERT_EQ(Cli({"--yes", "task", "remove", project, "all"}).exitCode, 0);
    EXPECT_EQ(Opened().RecordCount(), 1u);
    // The three tasks used ids 1 to 3; after "remove all" leaves only the root, the next id is
    // still 4.
    EXPECT_EQ(Cli({"task", "add", project, "http://a/"}).out, "4\n");
}

TEST_F(CliProject, PasswordAsksForTheSameOneTwice)
{
    MakeProject();
    // Standard input holds two pairs: "one" and "two" differ, so the message is printed and the
    // prompt repeats; the matching pair "secret" then sets the password.
    const CliResult result = Cli({"--password-stdin", "password", project}, "one\ntwo\nsecret\nsecret\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "The passwords are not the same.\n");
}

// A project guarded by the password "secret".
class CliGuardedProject : public CliProject
{
protected:
    void SetUp() override
    {
        MakeProject();
        const CliResult result = Cli({"--password-stdin", "password", project}, "secret\nsecret\n");
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
};

TEST_F(CliGuardedProject, WithoutThePasswordNothingIsShown)
{
    const CliResult result = Cli({"task", "list", project});
    // Without --password-stdin nothing can answer the prompt, so the command fails and prints
    // nothing on standard output.
    EXPECT_EQ(result.exitCode, 1) << "no password, no project";
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("has a password"), std::string::npos);
}

TEST_F(CliGuardedProject, AWrongPasswordIsRefused)
{
    const CliResult result = Cli({"--password-stdin", "task", "list", project}, "wrong\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Invalid password."), std::string::npos);
}

TEST_F(CliGuardedProject, TheProjectPasswordComesBeforeTheSitePassword)
{
    const CliResult result =
        Cli({"--password-stdin", "task", "add", project, "http://a/", "--site-password-stdin"}, "secret\nsite\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_STREQ(Opened("secret").FindTask(1)->options.password, "site");
}

TEST_F(CliGuardedProject, ANewPasswordWithoutItsConfirmationIsCancelled)
{
    // The current password opens the project, but the stream ends before the new one is confirmed,
    // so the change is cancelled with 3. Listing without a password still fails afterwards, so the
    // old password remains.
    EXPECT_EQ(Cli({"--password-stdin", "password", project}, "secret\nnew\n").exitCode, 3);
    EXPECT_EQ(Cli({"task", "list", project}).exitCode, 1);
}

TEST_F(CliGuardedProject, AnEmptyPasswordRemovesIt)
{
    // After the current password, two empty lines confirm an empty new password, which removes the
    // guard.
    const CliResult result = Cli({"--password-stdin", "password", project}, "secret\n\n\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The test expects the character '0' at offset 19 of the file once the password is removed.
    EXPECT_EQ(ReadFileBytes(project)[19], '0');
    // The project now opens with no password at all.
    EXPECT_EQ(Cli({"task", "list", project}).exitCode, 0);
}

TEST_F(CliProject, AForeignFileIsRefusedAndLeftAlone)
{
    WriteFileBytes(dir / "bad.FRP", "not a project");
    const CliResult result = Cli({"task", "list", (dir / "bad.FRP").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("is not a Fotorake project file"), std::string::npos);
    // The foreign file keeps its bytes; a refused open writes nothing.
    EXPECT_TRUE(ReadFileBytes(dir / "bad.FRP") == "not a project");
}

TEST_F(CliProject, AMissingFileIsRefused)
{
    const CliResult result = Cli({"task", "list", (dir / "none.FRP").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.err.empty());
}
} // namespace
