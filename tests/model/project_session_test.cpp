/*
 * Tests ProjectSession, which ties a project file, the settings store, the profile file and a
 * prompter into the steps a user takes: start, new, open, save, save as, password and exit.
 * SessionFixture keeps every file in a temporary folder and can pass WriteFaults so that a chosen
 * write fails. Chooser stands in for the save dialog: it records each proposed path and answers
 * with a set path, or nullopt to cancel. The tests check which file names are proposed, what
 * settings are remembered at exit, how passwords are asked for and written, and that a failed
 * write leaves the old file whole.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/profile_defaults.h"
#include "model/project_session.h"
#include "model/task_commands.h"
#include "platform/md5.h"
#include "platform/settings_store.h"
#include "platform/text_field.h"
#include "tests/support/byte_image.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_faults.h"

using namespace fotorake;

namespace
{
// A session over settings and a profile file in a temporary folder.
struct SessionFixture
{
    // Members are built in declaration order, so dir exists before settings and session take paths
    // inside it.
    explicit SessionFixture(WriteFaults* faults = nullptr)
        : settings(dir / "Fotorake.conf"), session(settings, prompter, dir / "Fotorake.prf", nullptr, faults)
    {
    }

    TempDir dir;
    IniSettingsStore settings;
    ScriptedPrompter prompter;
    ProjectSession session;
};

// A chooser that records the proposal and answers with a fixed choice (none cancels).
struct Chooser
{
    std::optional<std::filesystem::path> answer;
    std::vector<std::string> proposals;

    // The lambda captures this, so the Chooser must outlive every save that calls it.
    ProjectSession::FileChooser Get()
    {
        return [this](const std::filesystem::path& proposal)
        {
            proposals.push_back(proposal.string());
            return answer;
        };
    }
};

std::filesystem::path SavedProject(SessionFixture& f, const char* name)
{
    const auto file = f.dir / name;
    // Adding one task makes the new project dirty, so SaveAs writes a file with two records;
    // SaveAs takes the path directly, with no chooser.
    f.session.NewProject();
    static_cast<void>(f.session.Project().AddTask(*NewTaskTemplate(f.session.Project())));
    EXPECT_TRUE(f.session.SaveAs(file));
    return file;
}
} // namespace

TEST(ProjectSession, UnchangedNewProjectIsNotSaved)
{
    SessionFixture f;
    Chooser chooser;
    // An unchanged new project counts as saved with no dialog and no file; the title comes from
    // the root record's name.
    EXPECT_EQ(f.session.Save(chooser.Get()), ProjectSession::kSaved);
    EXPECT_TRUE(chooser.proposals.empty()) << "no file name asked";
    EXPECT_TRUE(ListFolder(f.dir.Path()).empty());
    EXPECT_EQ(f.session.WindowTitle(), "New Project \u2014 Fotorake");
}

TEST(ProjectSession, FirstSaveProposesANumberedNameThatMovesOnOnlyWhenTaken)
{
    SessionFixture f;
    // LASTPATH gives the folder in which names are proposed.
    f.settings.Set("PROJECT", "LASTPATH", f.dir.Path().string());
    f.session.Start();
    const std::string folder = f.dir.Path().string();
    Chooser chooser;

    RenameTask(f.session.Project(), 0, "Changed");
    chooser.answer = std::nullopt;
    // A cancelled dialog saves nothing and leaves the project without a path.
    EXPECT_EQ(f.session.Save(chooser.Get()), ProjectSession::kSaveCancelled);
    EXPECT_TRUE(f.session.ProjectPath().empty());

    chooser.answer = f.dir / "Project0000.FRP";
    EXPECT_EQ(f.session.Save(chooser.Get()), ProjectSession::kSaved);
    // Accepting the proposed Project0000 moves lastNumber to 1.
    EXPECT_EQ(f.session.Remembered().lastNumber, 1);
    EXPECT_EQ(f.session.WindowTitle(), "Changed \u2014 Fotorake") << "a renamed project keeps its name";
    EXPECT_EQ(f.session.PictureFolder().string(), folder + "/Project0000.files/");

    f.session.NewProject();
    RenameTask(f.session.Project(), 0, "Other");
    chooser.answer = f.dir / "mine.FRP";
    EXPECT_EQ(f.session.Save(chooser.Get()), ProjectSession::kSaved);
    // Choosing a name of its own leaves lastNumber at 1.
    EXPECT_EQ(f.session.Remembered().lastNumber, 1);
    // The cancelled save and the accepted one both proposed Project0000, since nothing had been
    // taken after the cancel; the third save proposes Project0001.
    EXPECT_EQ(chooser.proposals, (std::vector<std::string>{folder + "/Project0000.FRP", folder + "/Project0000.FRP",
                                                           folder + "/Project0001.FRP"}));
}

// Until the user renames it, the project is called as its file; the first save proposes a file named
// after the first task's site.
TEST(ProjectSession, FirstSaveIsNamedAfterTheSiteAndTheProjectAfterItsFile)
{
    SessionFixture f;
    f.settings.Set("PROJECT", "LASTPATH", f.dir.Path().string());
    f.session.Start();
    auto task = NewTaskTemplate(f.session.Project());
    // The proposal keeps only the host, in lower case, with scheme, port and path dropped.
    CopyToField(task->url, "HTTPS://Docs.GIMP.org:443/2.10/en/index.html");
    static_cast<void>(f.session.Project().AddTask(*task));
    Chooser chooser;
    chooser.answer = f.dir / "gimp.FRP";
    ASSERT_EQ(f.session.Save(chooser.Get()), ProjectSession::kSaved);
    EXPECT_EQ(chooser.proposals, std::vector<std::string>{(f.dir / "docs.gimp.org.FRP").string()});
    // The untouched root name follows the chosen file's stem.
    EXPECT_STREQ(f.session.Project().Records()[0].name, "gimp");
    EXPECT_EQ(f.session.WindowTitle(), "gimp \u2014 Fotorake");
    EXPECT_EQ(f.session.Remembered().lastNumber, 0) << "the numbered proposal was not taken";

    // A file of that name is there already: the proposal gets a number of its own.
    WriteFileBytes(f.dir / "docs.gimp.org.FRP", "taken");
    // The taken name gets " (2)" before the extension.
    EXPECT_EQ(f.session.Remembered().ProposedProjectFile("docs.gimp.org"), f.dir / "docs.gimp.org (2).FRP");
    // No address or one without a host: the numbered name.
    EXPECT_EQ(f.session.Remembered().ProposedProjectFile(""), f.dir / "Project0000.FRP");
}

TEST(ProjectSession, WithoutALastFolderTheProposalIsInThePicturesFolder)
{
    SessionFixture f;
    const std::filesystem::path pictures = f.dir / "home" / "Bilder";
    std::filesystem::create_directories(pictures);
    std::filesystem::create_directories(f.dir / "config");
    // The pictures folder comes from user-dirs.dirs under XDG_CONFIG_HOME with $HOME expanded, so
    // both variables point into the temporary folder.
    WriteFileBytes(f.dir / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    const ScopedEnvironment home("HOME", (f.dir / "home").string());
    const ScopedEnvironment config("XDG_CONFIG_HOME", (f.dir / "config").string());
    f.session.Start();
    EXPECT_EQ(f.session.Remembered().ProposedProjectFile("example.com"), pictures / "example.com.FRP");
}

TEST(ProjectSession, ExitRemembersTheProjectAndStartOpensIt)
{
    std::filesystem::path file;
    {
        SessionFixture f;
        file = SavedProject(f, "p.FRP");
        // The project was saved, so Exit asks nothing. It clears the path and writes RECENT and
        // LASTPATH, which a fresh store reading the same file also sees.
        f.session.Exit(nullptr);
        EXPECT_TRUE(f.session.ProjectPath().empty());
        EXPECT_EQ(f.settings.GetString("PROJECT", "RECENT", ""), file.string());
        EXPECT_EQ(f.settings.GetString("PROJECT", "LASTPATH", ""), f.dir.Path().string());
        IniSettingsStore reread(f.dir / "Fotorake.conf");
        EXPECT_EQ(reread.GetString("PROJECT", "RECENT", ""), file.string()) << "flushed";

        ProjectSession next(f.settings, f.prompter, f.dir / "Fotorake.prf");
        // A second session on the same files reopens RECENT at Start.
        next.Start();
        EXPECT_EQ(next.ProjectPath(), file);
        EXPECT_EQ(next.Project().RecordCount(), 2u);
        ASSERT_EQ(next.Profiles().RecordCount(), 4u) << "the built-in root profile and the ready ones";
        EXPECT_STREQ(next.Profiles().Records()[0].name, "Profile");
    }
}

TEST(ProjectSession, StartWithAnUnreadableProjectShowsANewOneAndKeepsTheSettings)
{
    SessionFixture f;
    f.settings.Set("PROJECT", "RECENT", (f.dir / "gone.FRP").string());
    // A RECENT file that can't be opened gives a new project, and Exit leaves RECENT as it was.
    f.session.Start();
    EXPECT_TRUE(f.session.ProjectPath().empty());
    ASSERT_EQ(f.session.Project().RecordCount(), 1u);
    EXPECT_STREQ(f.session.Project().Records()[0].name, "New Project");
    f.session.Exit(nullptr); // unchanged new project: nothing saved, nothing remembered
    EXPECT_EQ(f.settings.GetString("PROJECT", "RECENT", ""), (f.dir / "gone.FRP").string());
}

TEST(ProjectSession, CommandLineProjectReplacesTheRecentOne)
{
    SessionFixture f;
    const auto wanted = SavedProject(f, "wanted.FRP");
    const auto recent = SavedProject(f, "recent.FRP");
    f.settings.Set("PROJECT", "RECENT", recent.string());
    // A path passed to Start wins over RECENT.
    f.session.Start(wanted);
    EXPECT_EQ(f.session.ProjectPath(), wanted);
}

TEST(ProjectSession, PasswordIsAskedAtOpenUntilRightOrCancelled)
{
    SessionFixture f;
    const auto file = SavedProject(f, "p.FRP");
    // The first pair differs, so the mismatch is reported and the question is asked again; the
    // second pair matches.
    f.prompter.passwords = {"one", "two", "secret", "secret"};
    EXPECT_EQ(f.session.SetPassword(), ProjectSession::PasswordResult::Written);
    EXPECT_EQ(f.prompter.messages, std::vector<std::string>{"The passwords are not the same."});
    EXPECT_FALSE(f.session.Project().Header().HasPassword()) << "takes effect at the next open";

    f.prompter.messages.clear();
    // At open, the wrong answer brings one message and the next answer opens the file.
    f.prompter.passwords = {"wrong", "secret"};
    ASSERT_TRUE(f.session.OpenProject(file));
    EXPECT_EQ(f.prompter.messages, std::vector<std::string>{"Invalid password."});
    EXPECT_TRUE(f.session.Project().Header().HasPassword());

    f.prompter.passwords = {"wrong"}; // then the dialog is cancelled
    // A cancelled password fails the open and leaves a new project, not the one that was open.
    EXPECT_FALSE(f.session.OpenProject(file));
    EXPECT_TRUE(f.session.ProjectPath().empty());
    ASSERT_EQ(f.session.Project().RecordCount(), 1u);
    EXPECT_STREQ(f.session.Project().Records()[0].name, "New Project");
}

TEST(ProjectSession, EmptyPasswordWritesZeroAndKeepsTheDigest)
{
    SessionFixture f;
    const auto file = SavedProject(f, "p.FRP");
    f.prompter.passwords = {"secret", "secret"};
    ASSERT_EQ(f.session.SetPassword(), ProjectSession::PasswordResult::Written);
    std::string bytes = ReadFileBytes(file);
    const Md5Digest digest = Md5("secret");
    const std::string digestBytes(reinterpret_cast<const char*>(digest.data()), digest.size());
    // Header byte 19 holds the password flag as a character, and bytes 20 to 35 hold the MD5
    // digest of the password.
    EXPECT_EQ(bytes[19], '1');
    EXPECT_EQ(bytes.substr(20, 16), digestBytes);

    // A later save keeps the password the file holds.
    RenameTask(f.session.Project(), 0, "renamed");
    ASSERT_EQ(f.session.Save(nullptr), ProjectSession::kSaved);
    EXPECT_EQ(ReadFileBytes(file)[19], '1');

    // An empty pair turns the flag off, but the old digest stays in the header.
    f.prompter.passwords = {"", ""};
    ASSERT_EQ(f.session.SetPassword(), ProjectSession::PasswordResult::Written);
    bytes = ReadFileBytes(file);
    EXPECT_EQ(bytes[19], '0');
    EXPECT_EQ(bytes.substr(20, 16), digestBytes);

    f.prompter.questions.clear();
    ASSERT_TRUE(f.session.OpenProject(file));
    EXPECT_TRUE(f.prompter.questions.empty()) << "opens without a prompt";
    EXPECT_STREQ(f.session.Project().Records()[0].name, "renamed");
}

TEST(ProjectSession, PasswordNeedsAProjectFile)
{
    SessionFixture f;
    f.prompter.passwords = {"a", "a"};
    // With no project file the password can't be written. A single answer means the repeat prompt
    // was cancelled, which gives Cancelled.
    EXPECT_EQ(f.session.SetPassword(), ProjectSession::PasswordResult::Failed);
    EXPECT_EQ(f.prompter.messages,
              std::vector<std::string>{"Writing the project file failed. Can't save the password."});
    f.prompter.passwords = {"a"};
    EXPECT_EQ(f.session.SetPassword(), ProjectSession::PasswordResult::Cancelled);
}

TEST(ProjectSession, FailedSaveAtAnyWriteLeavesTheOldFileAndIsReported)
{
    std::string old;
    std::filesystem::path file;
    TempDir keep;
    {
        SessionFixture f;
        file = SavedProject(f, "p.FRP");
        static_cast<void>(f.session.Project().AddTask(*NewTaskTemplate(f.session.Project())));
        ASSERT_EQ(f.session.Save(nullptr), ProjectSession::kSaved);
        // The file is copied into keep, whose TempDir outlives every fixture, so each pass opens
        // the same old file.
        std::filesystem::copy_file(file, keep / "p.FRP");
    }
    file = keep / "p.FRP";
    old = ReadFileBytes(file);
    // This save writes the header and then one record each for the root and the two tasks.
    const std::size_t writes = 1 + 3; // the header, then three records
    // Writes 1 to 4 fail in turn. The last pass fails none and must succeed, which shows no write
    // went uncounted.
    for (std::size_t failing = 1; failing <= writes + 1; ++failing)
    {
        FailNthWrite faults(failing);
        SessionFixture f(&faults);
        ASSERT_TRUE(f.session.OpenProject(file));
        RenameTask(f.session.Project(), 2, "renamed");
        const auto result = f.session.Save(nullptr);
        if (failing > writes)
        {
            EXPECT_EQ(result, ProjectSession::kSaved) << "every write was counted";
            break;
        }
        EXPECT_EQ(result, ProjectSession::kSaveFailed) << "failing write " << failing;
        EXPECT_EQ(f.prompter.messages, std::vector<std::string>{"Save project failed."});
        EXPECT_EQ(ByteDifference(old, ReadFileBytes(file)), "");
        // Only the file and its picture folder remain, so a failed save removes whatever temporary
        // file it wrote.
        EXPECT_EQ(ListFolder(keep.Path()), (std::vector<std::string>{"p.FRP", "p.files"})) << "no temporary left";
        EXPECT_TRUE(f.session.Project().IsDirty()) << "the next save tries again";
    }
}

TEST(ProjectSession, FailedPasswordWriteLeavesTheOldFileAndIsReported)
{
    SessionFixture saved;
    const auto file = SavedProject(saved, "p.FRP");
    const std::string old = ReadFileBytes(file);
    // The first write of the password change fails, so the header on disk keeps no password.
    FailNthWrite faults(1);
    SessionFixture f(&faults);
    ASSERT_TRUE(f.session.OpenProject(file));
    f.prompter.passwords = {"pw", "pw"};
    EXPECT_EQ(f.session.SetPassword(), ProjectSession::PasswordResult::Failed);
    EXPECT_EQ(f.prompter.messages,
              std::vector<std::string>{"Writing the project file failed. Can't save the password."});
    EXPECT_EQ(ByteDifference(old, ReadFileBytes(file)), "");
}

TEST(ProjectSession, OpeningOrMakingAProjectLoadsTheProfileListWithoutStart)
{
    SessionFixture f;
    {
        // Writes a profile file with two profiles before any session reads it.
        ProfileList written;
        ASSERT_EQ(written.AddProfile(BuiltInRootProfile()), 0);
        ProfileRecord narrow = written.Records()[0];
        narrow.id = 1;
        narrow.minWidth = 100;
        ASSERT_EQ(written.AddProfile(narrow), 1);
        ASSERT_EQ(written.SaveProfiles(f.dir / "Fotorake.prf"), 1);
    }
    const auto file = SavedProject(f, "p.FRP");
    // SavedProject's NewProject loaded both profiles although Start was never called.
    EXPECT_EQ(f.session.Profiles().RecordCount(), 2u) << "loaded by the new project";

    ProjectSession other(f.settings, f.prompter, f.dir / "Fotorake.prf");
    ASSERT_TRUE(other.OpenProject(file));
    ASSERT_EQ(other.Profiles().RecordCount(), 2u);
    EXPECT_EQ(other.Profiles().FindProfile(1)->minWidth, 100u);

    // Changes not saved yet are not thrown away by the next project.
    ProfileRecord changed = *other.Profiles().FindProfile(1);
    changed.minWidth = 200;
    ASSERT_EQ(other.Profiles().UpdateProfile(1, changed), 1);
    // NewProject keeps the changed profile in memory instead of reading the file again.
    other.NewProject();
    EXPECT_EQ(other.Profiles().FindProfile(1)->minWidth, 200u);
}

TEST(ProjectSession, WritePasswordWritesTheGivenTextWithoutAsking)
{
    SessionFixture f;
    // Before any save there is no file, so WritePassword fails with the same message as
    // SetPassword.
    EXPECT_EQ(f.session.WritePassword("x"), ProjectSession::PasswordResult::Failed) << "never saved";
    EXPECT_EQ(f.prompter.messages,
              std::vector<std::string>{"Writing the project file failed. Can't save the password."});

    const auto file = SavedProject(f, "p.FRP");
    f.prompter.questions.clear();
    ASSERT_EQ(f.session.WritePassword("Secret"), ProjectSession::PasswordResult::Written);
    EXPECT_TRUE(f.prompter.questions.empty());
    // The wrong-case answer is refused first and the exact one then opens the file.
    f.prompter.passwords = {"secret", "Secret"};
    ASSERT_TRUE(f.session.OpenProject(file));
    EXPECT_EQ(f.prompter.messages.back(), "Invalid password.") << "letter case counts";
}
