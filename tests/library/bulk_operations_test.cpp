/*
 * Tests the library's bulk operations on a LibraryFolder whose pictures have real files: check,
 * uncheck, invert, delete, copy, move, and deleting a task's pictures. A scripted prompter
 * supplies the confirmations and records every message. A recording progress double captures
 * captions and totals, and it can cancel after a set number of steps. Checks read states both from
 * memory and from the database file read again, so a change that was never stored fails. Task 0
 * selects pictures of every task; any other id selects one task.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/bulk_operations.h"
#include "tests/library/library_folder.h"

using namespace fotorake;

namespace
{
using Messages = std::vector<std::string>;

// Builds a chooser that ignores the start folder it is offered and always picks folder.
FolderChooser Choose(const std::filesystem::path& folder)
{
    return [folder](const std::filesystem::path&) { return std::optional(folder); };
}
} // namespace

TEST(BulkOperations, CheckUncheckAndInvertCountAndStoreTheMarks)
{
    LibraryFolder f;
    // a, b and d are in task 1 and c is in task 2. d is marked removed, so checking task 1 touches
    // only a and b, which gives the count of 2.
    const std::uint32_t a = f.Add("a.jpg", 1), b = f.Add("b.jpg", 1), c = f.Add("c.jpg", 2), d = f.Add("d.jpg", 1);
    f.SetState(d, kPictureRemoved);

    BulkResult result = CheckAll(f.context, 1);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(f.progress.captions.back(), "Searching picture for check...");
    EXPECT_EQ(f.progress.totals.back(), 2);
    EXPECT_EQ(f.StoredStateOf(a), kPictureChecked);
    EXPECT_EQ(f.StoredStateOf(c), kPictureNormal);
    EXPECT_EQ(f.StoredStateOf(d), kPictureRemoved);

    // b is set back so the invert sees a mix across all tasks: a is checked while b and c are not,
    // which gives 2 checked and 1 unchecked.
    f.SetState(b, kPictureNormal);
    result = InvertChecked(f.context, 0);
    EXPECT_EQ(result.message, "Checked 2 items and Unchecked 1 items.");
    // StateOf reads the in-memory list, while StoredStateOf reads the database file again.
    EXPECT_EQ(f.StateOf(a), kPictureNormal);
    EXPECT_EQ(f.StateOf(b), kPictureChecked);
    EXPECT_EQ(f.StateOf(c), kPictureChecked);
    // Inverting again restores the marks and swaps the counts.
    result = InvertChecked(f.context, 0);
    EXPECT_EQ(result.message, "Checked 1 items and Unchecked 2 items.");
    EXPECT_EQ(f.StoredStateOf(a), kPictureChecked);
    EXPECT_EQ(f.StoredStateOf(b), kPictureNormal);

    // After the second invert only a is checked, so unchecking every task reports 1.
    result = UncheckAll(f.context, 0);
    EXPECT_EQ(result.message, "Unchecked 1 items.");
    // Each result message was also shown through the prompter, in the order of the calls.
    EXPECT_EQ(f.prompter.messages, (Messages{"Checked 2 items.", "Checked 2 items and Unchecked 1 items.",
                                             "Checked 1 items and Unchecked 2 items.", "Unchecked 1 items."}));
    EXPECT_EQ(f.StoredStateOf(a), kPictureNormal);
    // The removed picture keeps its state through every operation.
    EXPECT_EQ(f.StoredStateOf(d), kPictureRemoved);
}

TEST(BulkOperations, TellWhenTheTaskHasNoPictures)
{
    LibraryFolder f;
    // The only picture is removed, so task 1, a task id that no picture has (7), and all tasks (0)
    // each hold nothing to check.
    const std::uint32_t removed = f.Add("a.jpg", 1);
    f.SetState(removed, kPictureRemoved);
    for (const std::int32_t task : {1, 7, 0})
    {
        const BulkResult result = CheckAll(f.context, task);
        // Nothing runs. The notice goes to the prompter rather than into the result's message.
        EXPECT_FALSE(result.ran);
        EXPECT_EQ(result.message, "");
    }
    EXPECT_EQ(f.prompter.messages, Messages(3, "There are no pictures in this task."));
    // Deleting a task with no live pictures still answers true and adds no message: the prompter
    // still holds just the three notices.
    EXPECT_TRUE(DeleteTaskPictures(f.context, 1));
    EXPECT_EQ(f.prompter.messages.size(), 3u);
}

TEST(BulkOperations, DeleteCheckedAsksAndTakesOutOnlyWhatItDeleted)
{
    LibraryFolder f;
    // gone's file is deleted beforehand, so deleting it fails. kept is never checked.
    const std::uint32_t a = f.Add("a.jpg"), b = f.Add("b.jpg"), gone = f.Add("gone.jpg"), kept = f.Add("kept.jpg");
    for (const std::uint32_t id : {a, b, gone})
        f.SetState(id, kPictureChecked);
    std::filesystem::remove(f.FileOf(gone));

    // With no scripted answer the question is not confirmed, so nothing is deleted. The question
    // itself is still recorded.
    EXPECT_FALSE(DeleteChecked(f.context, 0).ran);
    EXPECT_TRUE(std::filesystem::exists(f.FileOf(a)));

    f.prompter.answers = {true};
    const BulkResult result = DeleteChecked(f.context, 0);
    EXPECT_EQ(f.prompter.questions, Messages(2, "Are you sure you want to delete these pictures?"));
    EXPECT_EQ(result.message, "Deleted 2 items.");
    // gone's failure is counted apart from the deletions. It keeps its checked state instead of
    // being marked removed, and the visible list keeps only gone and kept.
    EXPECT_EQ(result.failed, 1);
    EXPECT_FALSE(std::filesystem::exists(f.FileOf(a)));
    EXPECT_FALSE(std::filesystem::exists(f.FileOf(b)));
    EXPECT_TRUE(std::filesystem::exists(f.FileOf(kept)));
    EXPECT_EQ(f.StoredStateOf(a), kPictureRemoved);
    EXPECT_EQ(f.StoredStateOf(gone), kPictureChecked);
    EXPECT_EQ(f.base.PictureList().VisibleCount(), 2u);

    // With nothing checked it still asks, then reports none.
    f.SetState(gone, kPictureNormal);
    f.prompter.answers = {true};
    EXPECT_EQ(DeleteChecked(f.context, 0).message, "Deleted 0 items.");
}

TEST(BulkOperations, CopyCheckedNamesTargetsAfterTheFileNameAndReplacesEarlierCopies)
{
    LibraryFolder f;
    // Each target name is the file name up to its last dot, an underscore, then the stored name
    // after its folder prefix. For example, sunset.jpg stored as A\B…jpg becomes sunset_B…jpg.
    // image has no extension and takes the stored .gif. a.b.c.png keeps a.b.c as its stem.
    const std::uint32_t sunset = f.Add("sunset.jpg", 1, "A\\Bq3xR8kZtYw2mN0pLc5d.jpg");
    const std::uint32_t image = f.Add("image", 1, "b\\Zq3xR8kZtYw2mN0pLc5d.gif");
    const std::uint32_t dotted = f.Add("a.b.c.png", 2, "c\\Yq3xR8kZtYw2mN0pLc5d.png");
    f.Add("unchecked.jpg");
    for (const std::uint32_t id : {sunset, image, dotted})
        f.SetState(id, kPictureChecked);
    const auto keep = f.dir / "keep";
    std::filesystem::create_directories(keep);

    BulkResult result = CopyChecked(f.context, 0, Choose(keep));
    // The chosen folder is reported and stored under COPYMOVE/DEFAULTPATH with a trailing slash.
    // Copying leaves the checked marks as they were.
    EXPECT_EQ(result.message, "Copy 3 pictures to " + keep.string() + "/.");
    EXPECT_EQ(ListFolder(keep), (Messages{"a.b.c_Yq3xR8kZtYw2mN0pLc5d.png", "image_Zq3xR8kZtYw2mN0pLc5d.gif",
                                          "sunset_Bq3xR8kZtYw2mN0pLc5d.jpg"}));
    EXPECT_EQ(ReadFileBytes(keep / "sunset_Bq3xR8kZtYw2mN0pLc5d.jpg"), ReadFileBytes(f.FileOf(sunset)));
    EXPECT_EQ(f.settings.GetString("COPYMOVE", "DEFAULTPATH", ""), keep.string() + "/");
    EXPECT_EQ(f.StoredStateOf(sunset), kPictureChecked);

    // A file with different content already under a target's name is replaced by the next copy.
    WriteFileBytes(keep / "image_Zq3xR8kZtYw2mN0pLc5d.gif", "older copy");
    std::filesystem::path startedIn;
    result = CopyChecked(f.context, 1,
                         [&](const std::filesystem::path& start)
                         {
                             startedIn = start;
                             return std::optional(keep);
                         });
    // The stored default folder is offered to the chooser as its start.
    EXPECT_EQ(startedIn, keep.string() + "/");
    // Task 1 holds two checked pictures, sunset and image, so the count is 2 and no new file
    // appears in keep.
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(ReadFileBytes(keep / "image_Zq3xR8kZtYw2mN0pLc5d.gif"), ReadFileBytes(f.FileOf(image)));
    EXPECT_EQ(ListFolder(keep).size(), 3u);

    // A chooser that returns no folder stops the copy before anything is done.
    EXPECT_FALSE(CopyChecked(f.context, 0, [](const std::filesystem::path&) { return std::nullopt; }).ran);
}

TEST(BulkOperations, MoveCheckedNeverReplacesAFileAndKeepsWhatDidNotMove)
{
    LibraryFolder f;
    const std::uint32_t a = f.Add("a.jpg", 1, "A\\Bq3xR8kZtYw2mN0pLc5d.jpg");
    const std::uint32_t b = f.Add("b.jpg", 1, "A\\Cq3xR8kZtYw2mN0pLc5d.jpg");
    f.SetState(a, kPictureChecked);
    f.SetState(b, kPictureChecked);
    const auto keep = f.dir / "keep";
    std::filesystem::create_directories(keep);
    // b's target name is already taken, so moving b fails. Its file and its checked state stay,
    // and the existing file is not replaced.
    WriteFileBytes(keep / "b_Cq3xR8kZtYw2mN0pLc5d.jpg", "already there");
    const std::string movedBytes = ReadFileBytes(f.FileOf(a));

    // The first call gets no confirmation and moves nothing, but the question is still asked once.
    EXPECT_FALSE(MoveChecked(f.context, 0, Choose(keep)).ran);
    EXPECT_EQ(f.prompter.questions, Messages{"Are you sure you want to move these pictures?"});
    f.prompter.answers = {true};
    const BulkResult result = MoveChecked(f.context, 0, Choose(keep));
    EXPECT_EQ(result.message, "Move 1 pictures to " + keep.string() + "/.");
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(ReadFileBytes(keep / "a_Bq3xR8kZtYw2mN0pLc5d.jpg"), movedBytes);
    EXPECT_FALSE(std::filesystem::exists(f.FileOf(a)));
    EXPECT_EQ(f.StoredStateOf(a), kPictureRemoved);
    EXPECT_EQ(ReadFileBytes(keep / "b_Cq3xR8kZtYw2mN0pLc5d.jpg"), "already there");
    EXPECT_TRUE(std::filesystem::exists(f.FileOf(b)));
    EXPECT_EQ(f.StoredStateOf(b), kPictureChecked);
}

TEST(BulkOperations, RefuseNamesThatWouldLeaveTheirFolders)
{
    LibraryFolder f;
    // Files where the hostile names would lead if they were joined to the folders as they are.
    const auto outside = f.dir / "x.jpg";
    WriteFileBytes(outside, "not a picture of the library");
    // badSaved's stored name climbs out of the picture folder and it has no file. badName's file
    // name would climb out of the target folder once joined to it.
    const std::uint32_t badSaved = f.Add("fine.jpg", 1, "..\\..\\x.jpg", false);
    const std::uint32_t badName = f.Add("../../evil/x.jpg", 1);
    const std::uint32_t good = f.Add("good.jpg", 1);
    for (const std::uint32_t id : {badSaved, badName, good})
        f.SetState(id, kPictureChecked);
    const auto keep = f.dir / "keep";
    std::filesystem::create_directories(keep);

    // Only good is copied. The two others count as failures, and nothing lands outside keep.
    const BulkResult copied = CopyChecked(f.context, 0, Choose(keep));
    EXPECT_EQ(copied.count, 1);
    EXPECT_EQ(copied.failed, 2);
    EXPECT_EQ(ListFolder(keep).size(), 1u);

    f.prompter.answers = {true};
    const BulkResult moved = MoveChecked(f.context, 0, Choose(keep));
    EXPECT_EQ(moved.count, 0) << "good's copy already has the target name";
    EXPECT_EQ(moved.failed, 3);

    f.prompter.answers = {true};
    const BulkResult deleted = DeleteChecked(f.context, 0);
    EXPECT_EQ(deleted.count, 2) << "badName's stored name is fine, only its file name was hostile";
    EXPECT_EQ(deleted.failed, 1);
    // badSaved is never deleted: it stays checked, and the file its name points toward keeps its
    // content. No evil folder is created.
    EXPECT_EQ(f.StoredStateOf(badSaved), kPictureChecked);
    EXPECT_EQ(ReadFileBytes(outside), "not a picture of the library");
    EXPECT_FALSE(std::filesystem::exists(f.dir / "evil"));
    // The test folder holds only what the fixture and this test made.
    EXPECT_EQ(ListFolder(f.dir.Path()), (Messages{"Fotorake.conf", "keep", "p.files", "x.jpg"}));
    EXPECT_EQ(ListFolder(keep).size(), 1u);
}

TEST(BulkOperations, CancellingKeepsWhatWasDoneAndTheTask)
{
    LibraryFolder f;
    // Five pictures of task 3 and one of task 4. The progress double cancels after two steps.
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(f.Add("p.jpg", 3));
    f.Add("other.jpg", 4);
    f.progress.cancelAfter = 2;
    // A cancelled task delete answers false. The two pictures handled before the cancel stay
    // removed, while the third keeps both its state and its file.
    EXPECT_FALSE(DeleteTaskPictures(f.context, 3));
    EXPECT_EQ(f.progress.captions.back(), "Deleting picture of this task...");
    EXPECT_EQ(f.StoredStateOf(ids[0]), kPictureRemoved);
    EXPECT_EQ(f.StoredStateOf(ids[1]), kPictureRemoved);
    EXPECT_EQ(f.StoredStateOf(ids[2]), kPictureNormal);
    EXPECT_TRUE(std::filesystem::exists(f.FileOf(ids[2])));

    // -1 turns cancelling off for the next call.
    f.progress.cancelAfter = -1;
    EXPECT_TRUE(DeleteTaskPictures(f.context, 3));
    for (const std::uint32_t id : ids)
        EXPECT_FALSE(std::filesystem::exists(f.FileOf(id)));
    // No picture is visible until task 0 is selected, and then only other.jpg shows.
    EXPECT_EQ(f.base.PictureList().VisibleCount(), 0u);
    f.base.PictureList().SelectTask(0);
    EXPECT_EQ(f.base.PictureList().VisibleCount(), 1u);
    // Deleting a task shows no message, whether it was cancelled or not.
    EXPECT_TRUE(f.prompter.messages.empty());

    // A cancelled bulk operation still tells what it did.
    f.progress.cancelAfter = 1;
    f.progress.lastDone = 0;
    const BulkResult checked = CheckAll(f.context, 0);
    EXPECT_TRUE(checked.cancelled);
    EXPECT_EQ(checked.message, "Checked 1 items.");
}
