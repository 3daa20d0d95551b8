/*
 * Checks the one-picture operations against a LibraryFolder: each call's PictureOperationResult,
 * what happened to the files on disk and the record's stored state. The file dialog is replaced by
 * a chooser from Choose, which always answers with a fixed path and can record the path it was
 * offered. DeleteOne asks the folder's prompter first. Queued answers decide whether it goes
 * ahead, and the recorded questions show which calls got as far as asking.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/copy_move_target.h"
#include "library/single_operations.h"
#include "tests/library/library_folder.h"

using namespace fotorake;

namespace
{
// Builds a FileChooser that ignores what it is offered and always picks `path`. If `proposed` is
// given, the offered path is written there, so the pointed-to object must outlive every call of
// the chooser.
FileChooser Choose(const std::filesystem::path& path, std::filesystem::path* proposed = nullptr)
{
    return [path, proposed](const std::filesystem::path& proposal)
    {
        if (proposed != nullptr)
            *proposed = proposal;
        return std::optional(path);
    };
}
} // namespace

TEST(SingleOperations, DeleteOneAsksAndTakesThePictureOutEvenWhenItsFileIsGone)
{
    LibraryFolder f;
    const std::uint32_t a = f.Add("a.jpg"), gone = f.Add("gone.jpg");
    // No answer is queued yet, so the prompt does not approve and the file stays.
    EXPECT_EQ(DeleteOne(f.context, a), PictureOperationResult::Declined);
    EXPECT_TRUE(std::filesystem::exists(f.FileOf(a)));
    f.prompter.answers = {true, true};
    EXPECT_EQ(DeleteOne(f.context, a), PictureOperationResult::Done);
    EXPECT_FALSE(std::filesystem::exists(f.FileOf(a)));
    // Removing the file by hand makes the delete fail on disk, yet the checks below show the
    // record is still marked removed.
    std::filesystem::remove(f.FileOf(gone));
    EXPECT_EQ(DeleteOne(f.context, gone), PictureOperationResult::FileFailed);
    EXPECT_EQ(f.StoredStateOf(a), kPictureRemoved);
    EXPECT_EQ(f.StoredStateOf(gone), kPictureRemoved);
    EXPECT_EQ(DeleteOne(f.context, a), PictureOperationResult::NotFound);
    EXPECT_EQ(DeleteOne(f.context, 99), PictureOperationResult::NotFound);
    // There are three questions: the declined call and the two accepted ones. Both NotFound calls,
    // for an already removed picture and for an unknown id, end before asking.
    EXPECT_EQ(f.prompter.questions, std::vector<std::string>(3, "Delete this picture?"));
}

TEST(SingleOperations, CopyOneProposesTheRememberedFolderAndReplacesTheChosenFile)
{
    LibraryFolder f;
    const std::uint32_t a = f.Add("sunset.jpg");
    std::filesystem::path proposed;
    const auto target = f.dir / "elsewhere" / "copy.jpg";
    std::filesystem::create_directories(target.parent_path());
    WriteFileBytes(target, "old");
    EXPECT_EQ(CopyOne(f.context, a, Choose(target, &proposed)), PictureOperationResult::Done);
    // The first proposal is the library folder with the picture's own file name. After a
    // successful copy, the chosen target's folder is remembered with a trailing slash and becomes
    // the folder of the next proposal.
    EXPECT_EQ(proposed, f.folder / "sunset.jpg");
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(f.FileOf(a)));
    EXPECT_EQ(LoadDefaultPath(f.settings), (f.dir / "elsewhere").string() + "/");
    EXPECT_EQ(CopyOne(f.context, a, Choose(target, &proposed)), PictureOperationResult::Done);
    EXPECT_EQ(proposed, f.dir / "elsewhere" / "sunset.jpg");
    EXPECT_EQ(f.StoredStateOf(a), kPictureNormal);
    EXPECT_EQ(CopyOne(f.context, a, [](const std::filesystem::path&) { return std::nullopt; }),
              PictureOperationResult::Declined);
    // The folder "missing" is never made, so the copy cannot be written and reports FileFailed
    // rather than Declined.
    EXPECT_EQ(CopyOne(f.context, a, Choose(f.dir / "missing" / "x.jpg")), PictureOperationResult::FileFailed);
}

TEST(SingleOperations, MoveOneKeepsThePictureWhenTheMoveFails)
{
    LibraryFolder f;
    const std::uint32_t a = f.Add("a.jpg"), b = f.Add("b.jpg");
    const auto target = f.dir / "moved.jpg";
    const std::string bytes = ReadFileBytes(f.FileOf(a));
    EXPECT_EQ(MoveOne(f.context, a, Choose(target)), PictureOperationResult::Done);
    EXPECT_EQ(ReadFileBytes(target), bytes);
    // A successful move takes the picture out of the library: its record is marked removed.
    EXPECT_EQ(f.StoredStateOf(a), kPictureRemoved);
    // Moving onto an existing file fails: the picture stays, with its file, in the library.
    EXPECT_EQ(MoveOne(f.context, b, Choose(target)), PictureOperationResult::FileFailed);
    EXPECT_EQ(ReadFileBytes(target), bytes);
    EXPECT_TRUE(std::filesystem::exists(f.FileOf(b)));
    EXPECT_EQ(f.StoredStateOf(b), kPictureNormal);
}

TEST(SingleOperations, RefuseHostileNamesWithoutTouchingTheDisk)
{
    LibraryFolder f;
    const auto outside = f.dir / "x.jpg";
    WriteFileBytes(outside, "keep me");
    // This picture's saved name climbs out of the folder with "..\\", and the next picture's file
    // name does the same.
    const std::uint32_t badSaved = f.Add("fine.jpg", 1, "..\\..\\x.jpg", false);
    const std::uint32_t badName = f.Add("../x.jpg");
    std::filesystem::path proposed = "unset";
    EXPECT_EQ(CopyOne(f.context, badSaved, Choose(f.dir / "c.jpg")), PictureOperationResult::Refused);
    EXPECT_EQ(MoveOne(f.context, badSaved, Choose(f.dir / "m.jpg")), PictureOperationResult::Refused);
    // An unusable file name gives no proposal; the chooser may still name a path of its own.
    EXPECT_EQ(CopyOne(f.context, badName, Choose(f.dir / "c.jpg", &proposed)), PictureOperationResult::Done);
    EXPECT_EQ(proposed, std::filesystem::path());
    f.prompter.answers = {true};
    // Delete refuses to touch the file behind a hostile saved name, yet still takes the record out
    // after the prompt.
    EXPECT_EQ(DeleteOne(f.context, badSaved), PictureOperationResult::Refused);
    EXPECT_EQ(f.StoredStateOf(badSaved), kPictureRemoved);
    EXPECT_EQ(ReadFileBytes(outside), "keep me");
    EXPECT_FALSE(std::filesystem::exists(f.dir / "m.jpg"));
}

TEST(SingleOperations, NotesAreCutToTheFieldAndChecksFlip)
{
    LibraryFolder f;
    const std::uint32_t a = f.Add("a.jpg");
    // This is 62 plain bytes followed by the two-byte UTF-8 é. The stored notes end before the é,
    // so no half character is kept.
    const std::string longNotes = std::string(62, 'n') + "\xC3\xA9 and more";
    EXPECT_EQ(SetPictureNotes(f.context, a, longNotes), PictureOperationResult::Done);
    EXPECT_EQ(std::string(f.base.PictureList().FindById(a)->notes), std::string(62, 'n'));
    EXPECT_EQ(ToggleChecked(f.context, a), PictureOperationResult::Done);
    EXPECT_EQ(f.StoredStateOf(a), kPictureChecked);
    EXPECT_EQ(ToggleChecked(f.context, a), PictureOperationResult::Done);
    EXPECT_EQ(f.StoredStateOf(a), kPictureNormal);
    EXPECT_EQ(SetPictureChecked(f.context, 42, true), PictureOperationResult::NotFound);
}
