/*
 * Exercises the CLI commands that list, search, mark, copy, move, delete and annotate a project's
 * pictures, as well as the report and database maintenance commands. Each fixture first creates a
 * project with the CLI's new command, then writes the picture database and the picture files
 * directly through PictureLibrary, so the commands under test start from a known set of records.
 * After a command runs, the tests check its output and exit status, then reopen the database to
 * read each record's state or look at the files on disk. Searches also read and write remembered
 * criteria in the settings file, and CliSearch first writes a profile file that holds only the
 * root profile.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/picture_folder.h"
#include "model/picture_library.h"
#include "model/profile_defaults.h"
#include "model/profile_list.h"
#include "platform/settings_store.h"
#include "platform/text_field.h"
#include "tests/support/cli_folder.h"

using namespace fotorake;

namespace
{
// One picture record to seed; the defaults give task 1, a size of 1000, a referrer on host h and
// the normal state, so fixtures only spell out what differs.
struct Picture
{
    std::string fileName;
    std::int32_t taskId = 1;
    std::int32_t size = 1000;
    std::string referrer = "http://h/";
    std::uint8_t state = kPictureNormal;
};

using Lines = std::vector<std::string>;
using States = std::vector<std::uint8_t>;

// A project made by fotorake-cli whose picture folder holds the given pictures, each with its file
// "A\Bq3xR8kZtYw2mN0pLc5" plus a letter by position.
class CliLibrary : public ::testing::Test, public CliFolder
{
protected:
    // The project must exist before its database is written into its folder; a failed ASSERT here
    // returns only from this helper, not from the test that called it.
    void MakeProject(const std::vector<Picture>& pictures) const
    {
        const CliResult made = Cli({"new", project, "--name", "Walls"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        PictureLibrary base;
        ASSERT_EQ(base.CreatePictureBase(folder / kPictureDatabaseFile), 1);
        int n = 0;
        for (const Picture& picture : pictures)
        {
            // Each saved name is the fixed stem plus a, b, c and so on by position, so every
            // picture gets its own file under the folder A.
            std::string saved = "A\\Bq3xR8kZtYw2mN0pLc5";
            saved += static_cast<char>('a' + n++);
            saved += ".jpg";
            PictureFileRecord record{};
            record.taskId = picture.taskId;
            CopyToField(record.savedName, saved);
            CopyToField(record.fileName, picture.fileName);
            CopyToField(record.referrer, picture.referrer);
            record.size = picture.size;
            record.type = 5;
            std::filesystem::create_directories(folder / "A");
            WriteFileBytes(folder / "A" / saved.substr(2), "bytes of " + picture.fileName);
            auto added = base.AddPicture(record, nullptr);
            ASSERT_TRUE(added);
            // The state is set on the record that AddPicture returns and then written with
            // UpdatePicture, which must report one record changed.
            added->state = picture.state;
            ASSERT_EQ(base.UpdatePicture(*added, nullptr), 1);
        }
    }

    // The first column of each listed line after the header.
    static Lines FirstColumn(const std::string& listing)
    {
        Lines ids;
        // Starts at the first newline so the header is skipped; "id\t…\n2\t…\n3\t…\n" yields 2 and
        // 3, stopping when the newline found is the last character, while a line without a tab
        // would be taken whole to the end of the listing.
        std::size_t at = listing.find('\n');
        while (at != std::string::npos && at + 1 < listing.size())
        {
            const std::size_t end = listing.find('\n', at + 1);
            ids.push_back(listing.substr(at + 1, listing.find('\t', at + 1) - at - 1));
            at = end;
        }
        return ids;
    }

    // The ids that the command lists, after requiring that it succeeded.
    Lines ListedIds(std::vector<std::string> arguments) const
    {
        const CliResult result = Cli(std::move(arguments));
        // EXPECT, not ASSERT, because a fatal assertion can't be used in a function that returns a
        // value; a failed command still yields whatever ids its output holds.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return FirstColumn(result.out);
    }

    [[nodiscard]] States PictureStates() const
    {
        PictureLibrary base;
        EXPECT_EQ(base.OpenPictureBase(folder / kPictureDatabaseFile), 1);
        States states;
        // States come back in the order Pictures() yields them, which the expected vectors treat
        // as id order, removed records included.
        for (const auto& picture : base.Pictures())
            states.push_back(picture.state);
        return states;
    }

    // A copy destination inside the test folder; only the fixtures and tests that use it create
    // it.
    const std::filesystem::path keep = dir / "keep";
};

// Four pictures of two tasks, of different names and sizes; the fourth is removed.
class CliPictures : public CliLibrary
{
protected:
    void SetUp() override
    {
        // Ids follow insertion order: 1 is b.jpg (task 1, 300), 2 is B.jpg (task 2, 100), 3 is
        // a.jpg (task 1, 200), and 4 is gone.jpg in state 2, the removed state, which listings
        // leave out.
        MakeProject({{"b.jpg", 1, 300}, {"B.jpg", 2, 100}, {"a.jpg", 1, 200}, {"gone.jpg", 1, 50, "", 2}});
    }
};

TEST_F(CliPictures, ListsAHeaderAndSortsByName)
{
    const CliResult result = Cli({"pictures", project, "--sort", "name"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
              "id\ttaskId\tstate\tfileName\tsize\ttype\tcreated\tdownloaded\tnotes\twidth\theight\tdpi\tdepth\tframes"
              "\tsavedName\treferrer");
    // Names sort by character code, so B.jpg comes before a.jpg, which comes before b.jpg, giving
    // ids 2, 3, 1; gone.jpg is absent because it is removed.
    EXPECT_EQ(FirstColumn(result.out), (Lines{"2", "3", "1"}));
}

TEST_F(CliPictures, ListsOneTaskInDescendingOrder)
{
    // Only task 1's live pictures, largest first: id 1 at 300, then id 3 at 200.
    EXPECT_EQ(ListedIds({"pictures", project, "--task", "1", "--sort", "size", "--desc"}), (Lines{"1", "3"}));
}

TEST_F(CliPictures, ListsOnePageAndNothingPastTheLast)
{
    // In ascending size the live pictures are 2 (100), 3 (200) and 1 (300), so the second page of
    // two holds only id 1; page 9 lies past the end and lists nothing instead of failing.
    EXPECT_EQ(ListedIds({"pictures", project, "--sort", "size", "--page", "2", "--per-page", "2"}), (Lines{"1"}));
    EXPECT_EQ(ListedIds({"pictures", project, "--page", "9", "--per-page", "2"}), Lines{});
}

TEST_F(CliPictures, ListsAsJson)
{
    const CliResult result = Cli({"--format", "json", "pictures", project, "--task", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // JSON puts savedName before fileName, unlike the tab header, and escapes the backslash in the
    // saved name.
    EXPECT_EQ(
        result.out.rfind(R"([{"id":2,"taskId":2,"savedName":"A\\Bq3xR8kZtYw2mN0pLc5b.jpg","fileName":"B.jpg",)", 0), 0u)
        << result.out;
}

TEST_F(CliPictures, BadListingOptionsAreUsageErrors)
{
    // An unknown sort key, page 0, a non-numeric page size and a negative task are each refused
    // with status 2.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--sort", "colour"}, {"--page", "0"}, {"--per-page", "x"}, {"--task", "-1"}})
    {
        std::vector<std::string> arguments = {"pictures", project};
        arguments.insert(arguments.end(), bad.begin(), bad.end());
        EXPECT_EQ(Cli(arguments).exitCode, 2) << bad[0];
    }
}

// Four pictures found through different referrers; the fourth is removed.
// Over a profile file that holds the root profile alone: a settings folder with no user profile.
class CliSearch : public CliLibrary
{
protected:
    void SetUp() override
    {
        ProfileList profiles;
        // The root profile takes index 0, so no user profile exists yet, and that decides how an
        // empty search behaves below.
        ASSERT_EQ(profiles.AddProfile(BuiltInRootProfile()), 0);
        ASSERT_EQ(profiles.SaveProfiles(dir / "Fotorake.prf"), 1);
        // The referrers differ in case and one is empty; d.jpg would match photo but is removed,
        // so it must never be listed.
        MakeProject({{"a.jpg", 1, 1, "http://h/Photo/"},
                     {"b.jpg", 1, 1, ""},
                     {"c.jpg", 1, 1, "http://h/gallery"},
                     {"d.jpg", 1, 1, "http://h/photo", kPictureRemoved}});
    }
};

TEST_F(CliSearch, FindsAnyOfTheAddressWordsWhateverTheirCase)
{
    // The words are split at the semicolon and matched whatever their case: Photo matches id 1's
    // /Photo/, GALLERY matches id 3, and id 2's empty referrer matches neither.
    EXPECT_EQ(ListedIds({"search", project, "--url", "Photo;GALLERY"}), (Lines{"1", "3"}));
}

TEST_F(CliSearch, FindsAnyOfTheFileNameWordsAndRemembersThem)
{
    EXPECT_EQ(ListedIds({"search", project, "--file-name", "A.JPG;c"}), (Lines{"1", "3"}));
    // With both criteria only id 3 passes, since a.jpg has no gallery referrer; the settings must
    // then hold the criteria of this last search.
    EXPECT_EQ(ListedIds({"search", project, "--file-name", "A.JPG;c", "--url", "gallery"}), (Lines{"3"}));
    IniSettingsStore settings(dir / "Fotorake.conf");
    EXPECT_EQ(settings.GetString("SEARCH", "FILENAME", ""), "A.JPG;c");
    EXPECT_EQ(settings.GetString("SEARCH", "URL", ""), "gallery");
}

TEST_F(CliSearch, EveryCriterionGivenMustHold)
{
    // MakeProject never sets a creation time, so no record was created after the given date, and
    // together with the address words nothing is found.
    EXPECT_EQ(ListedIds({"search", project, "--url", "Photo;GALLERY", "--created-after", "1970-01-01"}), Lines{});
}

TEST_F(CliSearch, RemembersTheLatestCriteriaAndClearsThoseLeftOut)
{
    ASSERT_EQ(Cli({"search", project, "--url", "Photo;GALLERY", "--created-after", "1970-01-01"}).exitCode, 0);
    ASSERT_EQ(Cli({"search", project, "--url", "Photo;GALLERY"}).exitCode, 0);
    IniSettingsStore settings(dir / "Fotorake.conf");
    EXPECT_EQ(settings.GetString("SEARCH", "URL", ""), "Photo;GALLERY");
    // The date left out of the second search is stored as 0, not kept from the first search.
    EXPECT_EQ(settings.GetString("SEARCH", "CREATEAFTER", ""), "0");
}

TEST_F(CliSearch, AnImpossibleDateIsAUsageError)
{
    // February 30 does not exist, so the date is refused as a usage error rather than rolled over
    // into March.
    EXPECT_EQ(Cli({"search", project, "--created-after", "2024-02-30"}).exitCode, 2);
}

TEST_F(CliSearch, NothingFilledInFindsEveryPictureWhenNoUserProfileExists)
{
    // With only the root profile, an empty search lists all three live pictures, and the removed
    // one is still left out.
    EXPECT_EQ(ListedIds({"search", project}), (Lines{"1", "2", "3"}));
}

TEST_F(CliSearch, NothingFilledInIsRefusedOnceAUserProfileExists)
{
    ASSERT_EQ(Cli({"profile", "add", "big", "minWidth=10"}).exitCode, 0);
    const CliResult result = Cli({"search", project});
    EXPECT_EQ(result.exitCode, 1);
    // The refusal goes to the error stream with status 1, not the usage status 2.
    EXPECT_EQ(result.err, "Please input some search options.\n");
}

TEST_F(CliSearch, AProfileAppliesItsLimits)
{
    ASSERT_EQ(Cli({"profile", "add", "big", "minWidth=10"}).exitCode, 0);
    // The added profile is number 1, and MakeProject gives no picture a width, so a minimum width
    // of 10 rejects every picture.
    EXPECT_EQ(ListedIds({"search", project, "--profile", "1"}), Lines{}) << "the pictures are 0 pixels wide";
}

TEST_F(CliSearch, AMissingProfileFails)
{
    ASSERT_EQ(Cli({"profile", "add", "big", "minWidth=10"}).exitCode, 0);
    // Only profile 1 exists, so asking for number 7 fails the run with status 1.
    EXPECT_EQ(Cli({"search", project, "--profile", "7"}).exitCode, 1);
}

// Two pictures of task 1 and one of task 2.
class CliCheckMarks : public CliLibrary
{
protected:
    // Ids 1 and 2 belong to task 1 and id 3 to task 2.
    void SetUp() override { MakeProject({{"a.jpg", 1}, {"b.jpg", 1}, {"c.jpg", 2}}); }

    // The first and the third picture checked.
    void CheckFirstAndThird() const
    {
        const CliResult result = Cli({"check", project, "--id", "1", "--id", "3"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // State 1 marks a checked picture and 0 an unchecked one.
        ASSERT_EQ(PictureStates(), (States{1, 0, 1}));
    }
};

TEST_F(CliCheckMarks, CheckMarksATasksPicturesAndSaysHowMany)
{
    const CliResult result = Cli({"check", project, "--task", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The count goes to the error stream, leaving the output stream empty of messages.
    EXPECT_EQ(result.err, "Checked 2 items.\n");
    EXPECT_EQ(PictureStates(), (States{1, 1, 0}));
}

TEST_F(CliCheckMarks, InvertTurnsEachGivenMarkAndSaysHowMany)
{
    ASSERT_EQ(Cli({"check", project, "--task", "1"}).exitCode, 0);
    const CliResult result = Cli({"invert", project, "--id", "2", "--id", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Id 2 was checked and id 3 was not, so inverting both unchecks one and checks the other,
    // ending at 1, 0, 1.
    EXPECT_EQ(result.err, "Checked 1 items and Unchecked 1 items.\n");
    EXPECT_EQ(PictureStates(), (States{1, 0, 1}));
}

TEST_F(CliCheckMarks, AMissingPictureFails)
{
    // No picture has id 9, so uncheck fails with status 1.
    EXPECT_EQ(Cli({"uncheck", project, "--id", "9"}).exitCode, 1);
}

TEST_F(CliCheckMarks, ATaskAndIdsTogetherAreAUsageError)
{
    // --task and --id select pictures in different ways and may not be combined.
    EXPECT_EQ(Cli({"check", project, "--task", "1", "--id", "1"}).exitCode, 2);
}

TEST_F(CliCheckMarks, CopyCheckedNamesTheCopiesAfterTheirFolder)
{
    CheckFirstAndThird();
    std::filesystem::create_directories(keep);
    const CliResult result = Cli({"copy-checked", project, keep.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "Copy 2 pictures to " + keep.string() + "/.\n");
    // As expected here, each copy's name joins the picture's file-name stem, an underscore and the
    // saved file's name, so a.jpg saved as Bq3xR8kZtYw2mN0pLc5a.jpg becomes
    // a_Bq3xR8kZtYw2mN0pLc5a.jpg.
    EXPECT_EQ(ListFolder(keep), (Lines{"a_Bq3xR8kZtYw2mN0pLc5a.jpg", "c_Bq3xR8kZtYw2mN0pLc5c.jpg"}));
}

TEST_F(CliCheckMarks, MoveCheckedWithoutYesMovesNothing)
{
    CheckFirstAndThird();
    std::filesystem::create_directories(keep);
    // Without --yes the move is never confirmed, yet the exit status is still 0; the unchanged
    // marks and the empty folder show that nothing moved.
    EXPECT_EQ(Cli({"move-checked", project, keep.string()}).exitCode, 0);
    EXPECT_EQ(PictureStates(), (States{1, 0, 1}));
    EXPECT_EQ(ListFolder(keep), Lines{});
}

TEST_F(CliCheckMarks, DeleteCheckedAsksAndRemovesTheTasksCheckedPictures)
{
    CheckFirstAndThird();
    const CliResult result = Cli({"--yes", "delete-checked", project, "--task", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // With --yes the question is answered Yes on the error stream; only id 3 is both checked and
    // in task 2, so it alone goes to state 2 and id 1 stays checked.
    EXPECT_EQ(result.err, "Are you sure you want to delete these pictures? Yes\nDeleted 1 items.\n");
    EXPECT_EQ(PictureStates(), (States{1, 0, 2}));
}

TEST_F(CliCheckMarks, CopyCheckedIntoAMissingFolderFails)
{
    CheckFirstAndThird();
    // The destination folder must already exist; a missing one fails the run with status 1.
    EXPECT_EQ(Cli({"copy-checked", project, (dir / "none").string()}).exitCode, 1);
}

// Three pictures of one task, and a folder to copy them into.
class CliOnePicture : public CliLibrary
{
protected:
    void SetUp() override
    {
        // Three pictures of task 1, ids 1 to 3, named a.jpg, b.jpg and c.jpg.
        MakeProject({{"a.jpg"}, {"b.jpg"}, {"c.jpg"}});
        std::filesystem::create_directories(keep);
    }
};

TEST_F(CliOnePicture, CopyKeepsThePicturesName)
{
    ASSERT_EQ(Cli({"copy", project, "1", keep.string()}).exitCode, 0);
    // The copy takes the picture's file name, not its saved name, and holds that picture's bytes.
    EXPECT_EQ(ReadFileBytes(keep / "a.jpg"), "bytes of a.jpg");
}

TEST_F(CliOnePicture, CopyWithoutDestinationUsesTheRememberedFolderAndAsksBeforeReplacing)
{
    // The first copy, which names keep, is what makes the CLI remember that folder; the second
    // names no destination and finds b.jpg already there, so without --yes it stops with status 3
    // and keeps the older file.
    ASSERT_EQ(Cli({"copy", project, "1", keep.string()}).exitCode, 0);
    WriteFileBytes(keep / "b.jpg", "older");
    EXPECT_EQ(Cli({"copy", project, "2"}).exitCode, 3);
    EXPECT_EQ(ReadFileBytes(keep / "b.jpg"), "older");
}

TEST_F(CliOnePicture, CopyWithYesReplacesTheFile)
{
    ASSERT_EQ(Cli({"copy", project, "1", keep.string()}).exitCode, 0);
    WriteFileBytes(keep / "b.jpg", "older");
    // --yes answers the replace question, so the b.jpg in the remembered folder is overwritten.
    ASSERT_EQ(Cli({"--yes", "copy", project, "2"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(keep / "b.jpg"), "bytes of b.jpg");
}

TEST_F(CliOnePicture, MoveNeverReplacesAFile)
{
    WriteFileBytes(keep / "b.jpg", "older");
    // Moving onto an existing file fails with status 1 and leaves that file unchanged.
    EXPECT_EQ(Cli({"move", project, "2", keep.string()}).exitCode, 1);
    EXPECT_EQ(ReadFileBytes(keep / "b.jpg"), "older");
}

TEST_F(CliOnePicture, MoveToAFileNameTakesThatName)
{
    // A destination naming a file rather than a folder gives the moved file that name; the moved
    // picture's record ends in state 2 while ids 1 and 2 are untouched.
    ASSERT_EQ(Cli({"move", project, "3", (keep / "moved.jpg").string()}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(keep / "moved.jpg"), "bytes of c.jpg");
    EXPECT_EQ(PictureStates(), (States{0, 0, 2}));
}

TEST_F(CliOnePicture, DeleteWithYesRemovesThePicture)
{
    ASSERT_EQ(Cli({"--yes", "delete", project, "1"}).exitCode, 0);
    // Deleting puts the record in state 2 rather than dropping it, so it still appears in the
    // state list.
    EXPECT_EQ(PictureStates(), (States{2, 0, 0}));
}

TEST_F(CliOnePicture, NotesAreListed)
{
    ASSERT_EQ(Cli({"notes", project, "2", "a note"}).exitCode, 0);
    const CliResult result = Cli({"--format", "json", "pictures", project});
    // The note written by the notes command comes back in the notes field of the JSON picture
    // listing.
    EXPECT_NE(result.out.find(R"("notes":"a note")"), std::string::npos) << result.out;
}

TEST_F(CliOnePicture, NotesOnARemovedPictureFail)
{
    ASSERT_EQ(Cli({"--yes", "delete", project, "1"}).exitCode, 0);
    // After deletion id 1 is in state 2, and notes on it are refused with status 1.
    EXPECT_EQ(Cli({"notes", project, "1", "x"}).exitCode, 1);
}

// Two pictures of 1.5 MB together and a removed one.
class CliProjectFigures : public CliLibrary
{
protected:
    void SetUp() override
    {
        // The sizes 1048576 and 524288 add up to 1572864 bytes, which is 1.50 MB; the removed
        // 999-byte picture counts toward neither the total nor the size.
        MakeProject({{"a.jpg", 1, 1048576}, {"b.jpg", 1, 524288}, {"c.jpg", 1, 999, "", kPictureRemoved}});
    }
};

TEST_F(CliProjectFigures, ReportPrintsTheFiguresAndWritesThePage)
{
    const CliResult result = Cli({"report", project});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Everything before the Create: line is compared; that line and anything after it are left
    // out.
    EXPECT_EQ(result.out.substr(0, result.out.rfind("Create: ")), "Walls\nTotal Pictures: 2\nTotal Size: 1.50 MB\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "Report.htm"));
}

TEST_F(CliProjectFigures, OptimizeDropsRemovedRecordsAndSaysWhatItKept)
{
    const CliResult result = Cli({"db", "optimize", project});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Optimizing drops the removed record, so two of the three records remain in the reopened
    // database.
    EXPECT_EQ(result.err, "2 pictures and thumbnails saved.\n");
    EXPECT_EQ(PictureStates().size(), 2u);
}

TEST_F(CliProjectFigures, AnUnknownMaintenanceIsAUsageError)
{
    // An unknown db action is a usage error with status 2.
    EXPECT_EQ(Cli({"db", "defragment", project}).exitCode, 2);
}

TEST_F(CliProjectFigures, TaskRemovalRemovesItsPicturesAndTheirFiles)
{
    // Optimizing first leaves only the two live records; the project's first task gets id 1,
    // matching every picture's taskId, so removing it puts both in state 2 and deletes their files
    // from the folder A.
    ASSERT_EQ(Cli({"db", "optimize", project}).exitCode, 0);
    ASSERT_EQ(Cli({"task", "add", project, "http://h/"}).exitCode, 0);
    const CliResult result = Cli({"--yes", "task", "remove", project, "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(PictureStates(), (States{2, 2}));
    EXPECT_EQ(ListFolder(folder / "A"), Lines{});
}
} // namespace
