/*
 * Checks PictureLibrary's three maintenance commands, OptimizeProjectData, OptimizeThumbnails and
 * RebuildThumbnails. The checks cover which records, thumbnail blocks and picture files each
 * command keeps, what it reports through MaintenanceMessage and RecordingMaintenance, and the
 * offsets and sizes of what it writes. Further tests stop the commands by cancelling, by failing a
 * write or by killing the process at a write, and require the old database and thumbnail store to
 * remain. Faults come in through a WriteFaults object passed to the PictureLibrary constructor,
 * which is called for each durable write. Opening a database is checked to finish or drop a
 * replacement left half done.
 */
#include <algorithm>
#include <csignal>

#include <gtest/gtest.h>

#include "model/picture_library.h"
#include "model/system_options.h"
#include "tests/model/picture_library_fixture.h"
#include "tests/support/progress_doubles.h"
#include "tests/support/write_faults.h"

using namespace fotorake;

namespace
{
// A folder with four pictures, each with a thumbnail; the second is marked removed.
class MaintenanceTest : public ::testing::Test
{
protected:
    // Four pictures share one thumbnail, so ids 1 to 4 exist and each has a block. pictures[1] is
    // then saved as removed, without a new thumbnail.
    void SetUp() override
    {
        const BgraBitmap thumb = PictureFolderFixture::SmallThumbnail();
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        {
            auto added = folder.base.AddPicture(folder.StorePicture(name), &thumb);
            ASSERT_TRUE(added);
            pictures.push_back(*added);
        }
        pictures[1].state = kPictureRemoved;
        ASSERT_EQ(folder.base.UpdatePicture(pictures[1], nullptr), 1);
    }

    [[nodiscard]] std::vector<std::string> FolderEntries() const { return ListFolder(folder.dir.Path()); }

    PictureFolderFixture folder;
    std::vector<PictureRecord> pictures;
};

TEST_F(MaintenanceTest, OptimizeProjectDataDropsRemovedRecordsAndTheirFiles)
{
    const std::string oldDatabase = folder.DatabaseBytes();
    RecordingMaintenance progress;
    ASSERT_EQ(folder.base.OptimizeProjectData(progress), PictureLibrary::kMaintenanceDone);
    EXPECT_EQ(folder.base.MaintenanceMessage(), "3 pictures and thumbnails saved.");
    EXPECT_EQ(progress.Caption(), "Maintenancing database...");
    // Progress counts every record: four in all, three finished as kept and one removed.
    EXPECT_EQ(progress.Total(), 4);
    EXPECT_EQ(progress.finished, 3);
    EXPECT_EQ(progress.removed, 1);
    EXPECT_EQ(progress.lastDone, 4);

    // The old database is kept beside the new one as FotoInfo.bak.
    EXPECT_EQ(ReadFileBytes(folder.dir / "FotoInfo.bak"), oldDatabase);
    // A 19-byte header and 436 bytes per kept record: 19 + 3 × 436 = 1327 bytes.
    EXPECT_EQ(folder.DatabaseBytes().size(), 19u + 3 * 436);
    EXPECT_FALSE(std::filesystem::exists(folder.StoredFiles()[1]));
    EXPECT_TRUE(std::filesystem::exists(folder.StoredFiles()[2]));
    // LastId stays 4 after id 2 is dropped, so the dropped id is not handed out again and the next
    // picture gets 5.
    EXPECT_EQ(folder.base.LastId(), 4u);
    const auto kept = folder.base.Pictures();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].id, 3u);
    // Record offsets follow the kept order: the second kept record, id 3, starts at 19 + 436 =
    // 455.
    EXPECT_EQ(kept[1].recordOffset, 455);
    EXPECT_FALSE(folder.base.NameInUse(pictures[1].savedName));
    // Three blocks remain, back to back, and each still loads.
    for (const auto& picture : kept)
        EXPECT_TRUE(folder.base.LoadThumbnail(picture)) << picture.fileName;
    // The first thumbnail block starts at offset 11, where the store's blocks begin.
    EXPECT_EQ(kept[0].thumbOffset, 11);

    const auto next = folder.base.AddPicture(folder.StorePicture("e.jpg"), nullptr);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, 5u);
    // The look hashes of the thumbnails made are written when the old files are closed.
    EXPECT_EQ(std::vector<std::string>({"FotoInfo.bak", "FotoInfo.dat", "PictureHashes.dat", "Thumbnail.dat"}),
              [&]
              {
                  std::vector<std::string> files;
                  // Only names with a dot count, which leaves out the one-letter folders
                  // StorePicture puts pictures in. No .tmp file may be left.
                  for (const auto& name : FolderEntries())
                      if (name.find('.') != std::string::npos)
                          files.push_back(name);
                  return files;
              }());
}

TEST_F(MaintenanceTest, OptimizeProjectDataEntersFilesWithoutRecordsAndDropsRecordsWithoutFiles)
{
    // c.jpg (id 3) loses its file, while left.jpg is written under a stored name but never added,
    // so it has no record.
    std::filesystem::remove(folder.StoredFiles()[2]);
    const PictureFileRecord unrecorded = folder.StorePicture("left.jpg", 200, 150);
    // Of the stored-name shape but no picture, and a name of another shape: both are the user's.
    std::filesystem::create_directories(folder.dir / "Q");
    WriteFileBytes(folder.dir / "Q" / "bcdefghijklmnopqrstu.jpg", "not a picture");
    WriteFileBytes(folder.dir / "Q" / "notes.txt", "mine");

    RecordingMaintenance progress;
    ASSERT_EQ(folder.base.OptimizeProjectData(progress), PictureLibrary::kMaintenanceDone);
    EXPECT_EQ(folder.base.MaintenanceMessage(), "3 pictures and thumbnails saved. Files without records entered: 1. "
                                                "Records without files dropped: 1.");
    // Total counts the four records and the one file without a record. Removed counts b.jpg and
    // c.jpg, whose file is gone.
    EXPECT_EQ(progress.Total(), 5);
    EXPECT_EQ(progress.removed, 2);
    EXPECT_EQ(progress.finished, 3);

    const auto kept = folder.base.Pictures();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].id, 1u);
    EXPECT_EQ(kept[1].id, 4u);
    const PictureRecord& entered = kept[2];
    EXPECT_STREQ(entered.savedName, unrecorded.savedName);
    // The entered picture takes the next id after LastId 4 and has no task. It is named after its
    // stored name, with size, dimensions and type read from the file.
    EXPECT_EQ(entered.id, 5u);
    EXPECT_EQ(folder.base.LastId(), 5u);
    EXPECT_EQ(entered.taskId, 0);
    // substr(2) drops the folder letter and the backslash.
    EXPECT_EQ(std::string(entered.fileName), std::string(unrecorded.savedName).substr(2));
    EXPECT_EQ(entered.width, 200);
    EXPECT_EQ(entered.height, 150);
    EXPECT_EQ(entered.size, unrecorded.size);
    EXPECT_EQ(entered.type, 5);
    EXPECT_TRUE(folder.base.LoadThumbnail(entered));
    // Neither user file is entered, moved or changed.
    EXPECT_EQ(ReadFileBytes(folder.dir / "Q" / "bcdefghijklmnopqrstu.jpg"), "not a picture");
    EXPECT_EQ(ReadFileBytes(folder.dir / "Q" / "notes.txt"), "mine");

    // Nothing is left to mend: a second pass reports nothing more.
    ASSERT_EQ(folder.base.OptimizeProjectData(progress), PictureLibrary::kMaintenanceDone);
    EXPECT_EQ(folder.base.MaintenanceMessage(), "3 pictures and thumbnails saved.");
}

TEST(PictureLibraryMaintenance, TheFirstBlockSurvivesOptimizeThumbnailsUnchanged)
{
    PictureFolderFixture folder;
    const BgraBitmap thumb = PictureFolderFixture::SmallThumbnail();
    const auto added = folder.base.AddPicture(folder.StorePicture("a.jpg"), &thumb);
    ASSERT_TRUE(added);
    ASSERT_EQ(added->thumbOffset, 11);
    const std::string store = folder.ThumbnailBytes();
    RecordingMaintenance progress;
    // With one picture and no superseded block there is nothing to move: the store stays byte for
    // byte the same and the block stays at offset 11.
    ASSERT_EQ(folder.base.OptimizeThumbnails(progress), PictureLibrary::kMaintenanceDone);
    EXPECT_EQ(folder.base.MaintenanceMessage(), "1 thumbnails saved.");
    EXPECT_EQ(folder.ThumbnailBytes(), store);
    const PictureRecord kept = folder.base.Pictures().at(0);
    EXPECT_EQ(kept.thumbOffset, 11);
    EXPECT_TRUE(folder.base.LoadThumbnail(kept));
}

TEST_F(MaintenanceTest, OptimizeThumbnailsDropsSupersededBlocks)
{
    PictureRecord first = pictures[0];
    const BgraBitmap newer = PictureFolderFixture::SmallThumbnail(40, 30);
    // Updating with a 40×30 thumbnail appends a new block, so the store grows and the old block is
    // left unused.
    ASSERT_EQ(folder.base.UpdatePicture(first, &newer), 1);
    const std::size_t grown = folder.ThumbnailBytes().size();

    RecordingMaintenance progress;
    ASSERT_EQ(folder.base.OptimizeThumbnails(progress), PictureLibrary::kMaintenanceDone);
    // Three pictures keep a block; the removed one and the superseded block are gone.
    EXPECT_EQ(folder.base.MaintenanceMessage(), "3 thumbnails saved.");
    EXPECT_EQ(progress.removed, 1);
    const auto kept = folder.base.Pictures();
    // OptimizeThumbnails keeps all four records, and only the removed picture loses its block, to
    // offset 0.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].thumbOffset, 11);
    EXPECT_EQ(kept[1].thumbOffset, 0);
    EXPECT_EQ(folder.base.LoadThumbnail(kept[0])->bitmap.Width(), 40);
    EXPECT_LT(folder.ThumbnailBytes().size(), grown);
    // Walks the blocks in record order. Each block is a 4-byte length, read in host byte order,
    // followed by that many bytes. So every kept offset must equal the running total, and the
    // store must end right after the last block.
    std::size_t blocks = 11;
    for (const auto& picture : kept)
    {
        std::vector<std::uint8_t> unused;
        if (picture.thumbOffset >= 11)
        {
            EXPECT_EQ(picture.thumbOffset, static_cast<std::int32_t>(blocks));
            const std::string store = folder.ThumbnailBytes();
            std::uint32_t length = 0;
            std::memcpy(&length, store.data() + blocks, 4);
            blocks += 4 + length;
        }
    }
    EXPECT_EQ(folder.ThumbnailBytes().size(), blocks);
    // Unlike OptimizeProjectData, this command leaves no FotoInfo.bak.
    EXPECT_FALSE(std::filesystem::exists(folder.dir / "FotoInfo.bak"));
}

TEST_F(MaintenanceTest, RebuildThumbnailsMakesThemFromThePictureFiles)
{
    SystemOptions options;
    options.thumbWidth = 60; // thumbnails of 50 x 40
    options.thumbHeight = 50;
    folder.base.UseOptions(options);
    RecordingMaintenance progress;
    ASSERT_EQ(folder.base.RebuildThumbnails(progress), PictureLibrary::kMaintenanceDone);
    EXPECT_EQ(folder.base.MaintenanceMessage(), "3 thumbnails rebuilt.");
    const auto rebuilt = folder.base.Pictures();
    ASSERT_EQ(rebuilt.size(), 4u); // removed records are kept, without a thumbnail
    EXPECT_EQ(rebuilt[1].thumbOffset, 0);
    const auto thumb = folder.base.LoadThumbnail(rebuilt[2]);
    ASSERT_TRUE(thumb);
    // Inside the 50 × 40 box, the 320 × 240 test pictures scale by 50/320 to 50 × 37.5, stored as
    // 37.
    EXPECT_EQ(thumb->bitmap.Width(), 50);
    EXPECT_EQ(thumb->bitmap.Height(), 37);

    // Picture files deleted by hand leave records without thumbnails.
    for (const auto& file : folder.StoredFiles())
        std::filesystem::remove(file);
    // With no picture file left, nothing can be rebuilt: every record loses its thumbnail and the
    // store shrinks to its bare header.
    ASSERT_EQ(folder.base.RebuildThumbnails(progress), PictureLibrary::kMaintenanceDone);
    EXPECT_EQ(folder.base.MaintenanceMessage(), "0 thumbnails rebuilt.");
    for (const auto& picture : folder.base.Pictures())
        EXPECT_EQ(picture.thumbOffset, 0);
    EXPECT_EQ(folder.ThumbnailBytes(), ThumbnailStore::Header());
}

TEST_F(MaintenanceTest, NamesThatAreNotStoredNamesAreNeverUsedAsPaths)
{
    // A record whose savedName walks out of the picture folder, marked removed.
    WriteFileBytes(folder.dir / "victim.jpg", "keep me");
    // StorePicture gives a real record, whose savedName is then replaced by one that leaves the
    // picture folder.
    PictureFileRecord record = folder.StorePicture("evil.jpg");
    CopyToField(record.savedName, "..\\victim.jpg");
    // The picture file made for it would otherwise be entered as a file without a record.
    std::filesystem::remove(folder.StoredFiles().back());
    auto evil = folder.base.AddPicture(record, nullptr);
    ASSERT_TRUE(evil);
    RecordingMaintenance progress;
    // Rebuilding thumbnails runs over this name too. The record is then marked removed, so the
    // optimise below drops it along with whatever it names.
    ASSERT_EQ(folder.base.RebuildThumbnails(progress), PictureLibrary::kMaintenanceDone);
    evil->state = kPictureRemoved;
    evil->thumbOffset = 0;
    ASSERT_EQ(folder.base.UpdatePicture(*evil, nullptr), 1);
    ASSERT_EQ(folder.base.OptimizeProjectData(progress), PictureLibrary::kMaintenanceDone);
    EXPECT_EQ(ReadFileBytes(folder.dir / "victim.jpg"), "keep me");
    // Left are a, c and d: both b and the record with the outside name are dropped.
    EXPECT_EQ(folder.base.PictureCount(), 3u);
}

TEST_F(MaintenanceTest, CancellingLeavesBothFilesAsTheyWereAndNoTemporaryFiles)
{
    const std::string database = folder.DatabaseBytes();
    const std::string thumbnails = folder.ThumbnailBytes();
    const auto entries = FolderEntries();
    // Each command runs with cancelAfter from 0 to 3. None may change the database, the thumbnail
    // store or the folder's entries, or delete the removed picture's file.
    for (int command = 0; command < 3; ++command)
    {
        for (std::int64_t after = 0; after < 4; ++after)
        {
            RecordingMaintenance progress;
            progress.cancelAfter = after;
            // Commands 0, 1 and 2 are OptimizeProjectData, RebuildThumbnails and
            // OptimizeThumbnails.
            const auto result = command == 0   ? folder.base.OptimizeProjectData(progress)
                                : command == 1 ? folder.base.RebuildThumbnails(progress)
                                               : folder.base.OptimizeThumbnails(progress);
            EXPECT_EQ(result, PictureLibrary::kMaintenanceCancelled) << command << " after " << after;
            EXPECT_EQ(folder.DatabaseBytes(), database);
            EXPECT_EQ(folder.ThumbnailBytes(), thumbnails);
            EXPECT_EQ(FolderEntries(), entries);
            EXPECT_TRUE(std::filesystem::exists(folder.StoredFiles()[1]));
        }
    }
    // The database is still in use.
    EXPECT_TRUE(folder.base.AddPicture(folder.StorePicture("e.jpg"), nullptr));
}

// Counts every durable write of every file, and the most writes any one file had.
class WriteTally final : public WriteFaults
{
public:
    // Never fails; it records how often it was asked and the highest write number it saw.
    bool FailWrite(std::size_t writeNumber) override
    {
        ++calls;
        most = std::max(most, writeNumber);
        return false;
    }
    // calls bounds KillAtWrite, which counts every call, and most bounds the n given to
    // FailNthWrite in the test below.
    std::size_t calls = 0;
    std::size_t most = 0;
};

// The fixture's three pictures with thumbnails, maintained once through `faults`.
WriteTally TallyOptimize()
{
    // Builds the same three-picture library as the fault tests and runs OptimizeProjectData once,
    // to learn how many writes there are to fault.
    WriteTally tally;
    PictureFolderFixture folder;
    PictureLibrary counted(&tally);
    EXPECT_EQ(counted.CreatePictureBase(folder.DatabasePath()), 1);
    const BgraBitmap thumb = PictureFolderFixture::SmallThumbnail();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        EXPECT_TRUE(counted.AddPicture(folder.StorePicture(name), &thumb));
    RecordingMaintenance progress;
    EXPECT_EQ(counted.OptimizeProjectData(progress), PictureLibrary::kMaintenanceDone);
    return tally;
}

TEST(PictureLibraryMaintenance, AFailedWriteAtAnyPointLeavesTheOldStore)
{
    const std::size_t writes = TallyOptimize().most;
    ASSERT_GE(writes, 4u);
    // Each n gets a fresh folder and library and runs all three commands on it. A command that
    // fails must leave both files, the folder listing and the picture count as they were.
    for (std::size_t n = 1; n <= writes; ++n)
    {
        FailNthWrite fault(n);
        PictureFolderFixture folder;
        PictureLibrary base(&fault);
        ASSERT_EQ(base.CreatePictureBase(folder.DatabasePath()), 1);
        const BgraBitmap thumb = PictureFolderFixture::SmallThumbnail();
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            ASSERT_TRUE(base.AddPicture(folder.StorePicture(name), &thumb));
        const std::string database = folder.DatabaseBytes();
        const std::string thumbnails = folder.ThumbnailBytes();
        const auto entries = ListFolder(folder.dir.Path());
        for (int command = 0; command < 3; ++command)
        {
            RecordingMaintenance progress;
            const auto result = command == 0   ? base.OptimizeProjectData(progress)
                                : command == 1 ? base.RebuildThumbnails(progress)
                                               : base.OptimizeThumbnails(progress);
            if (result == PictureLibrary::kMaintenanceDone)
                continue; // this command has fewer writes than n
            EXPECT_EQ(result, PictureLibrary::kMaintenanceFailed) << "write " << n << " command " << command;
            EXPECT_EQ(folder.DatabaseBytes(), database) << "write " << n << " command " << command;
            EXPECT_EQ(folder.ThumbnailBytes(), thumbnails) << "write " << n << " command " << command;
            EXPECT_EQ(ListFolder(folder.dir.Path()), entries) << "write " << n << " command " << command;
            EXPECT_EQ(base.PictureCount(), 3u);
        }
    }
}

// Kills the process at its n-th durable write of any file, as a crash or power cut would stop it. The
// last write is the backup's, after both new files are complete and before either is renamed.
class KillAtWrite final : public WriteFaults
{
public:
    explicit KillAtWrite(std::size_t n) : n_(n) {}
    // Counts every call whatever its per-file number. SIGKILL ends the process at once, with no
    // destructors or flushing, as a crash would.
    bool FailWrite(std::size_t) override
    {
        if (++calls_ == n_)
            std::raise(SIGKILL);
        return false;
    }

private:
    std::size_t n_;
    std::size_t calls_ = 0;
};

// The child is forked, not started afresh, so that it works on this test's folder.
TEST(PictureLibraryMaintenance, ACrashBeforeTheFilesAreReplacedLeavesTheOldOnes)
{
    // For each n, a fresh three-picture folder is built and closed so its snapshot comes from
    // disk. A forked child then reopens it and optimises until it is killed at write n. If the
    // child exits with 1 or 2 instead, the EXPECT_EXIT fails.
    const std::size_t writes = TallyOptimize().calls;
    for (std::size_t n = 1; n <= writes; ++n)
    {
        PictureFolderFixture folder;
        const BgraBitmap thumb = PictureFolderFixture::SmallThumbnail();
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            ASSERT_TRUE(folder.base.AddPicture(folder.StorePicture(name), &thumb));
        folder.base.ClosePictureBase();
        const std::string database = folder.DatabaseBytes();
        const std::string thumbnails = folder.ThumbnailBytes();
        const auto entries = ListFolder(folder.dir.Path());
        const auto path = folder.DatabasePath();
        EXPECT_EXIT(
            {
                KillAtWrite crash(n);
                PictureLibrary child(&crash);
                if (child.OpenPictureBase(path) != 1)
                    std::exit(1);
                RecordingMaintenance progress;
                static_cast<void>(child.OptimizeProjectData(progress));
                std::exit(2); // fewer writes than n: no crash happened
            },
            ::testing::KilledBySignal(SIGKILL), "")
            << "write " << n;
        // The parent's files must match the snapshot whatever write the child died at.
        EXPECT_EQ(folder.DatabaseBytes(), database) << "write " << n;
        EXPECT_EQ(folder.ThumbnailBytes(), thumbnails) << "write " << n;
        if (n == writes) // killed while keeping the backup: both new files were complete
        {
            EXPECT_TRUE(std::filesystem::exists(folder.dir / "FotoInfo.tmp"));
            EXPECT_TRUE(std::filesystem::exists(folder.dir / "Thumbnail.tmp"));
        }
        // Opening clears whatever the crash left behind.
        ASSERT_EQ(folder.base.OpenPictureBase(path), 1);
        // Reopening in the parent must leave exactly the snapshot's entries, so any .tmp file is
        // gone.
        EXPECT_EQ(ListFolder(folder.dir.Path()), entries) << "write " << n;
        EXPECT_EQ(folder.base.PictureCount(), 3u);
    }
}

TEST(PictureLibraryMaintenance, OpeningFinishesAReplacementThatStoppedHalfWay)
{
    // The state after "Thumbnail.tmp" was renamed and before "FotoInfo.tmp" was: the new thumbnail file
    // is in place and the new database waits beside the old one.
    PictureFolderFixture done;
    // Both folders get the same two pictures with the first one removed. Only `done` is optimised,
    // and its results are copied into `interrupted` to make the half-done state.
    PictureFolderFixture interrupted;
    const BgraBitmap thumb = PictureFolderFixture::SmallThumbnail();
    for (PictureFolderFixture* folder : {&done, &interrupted})
    {
        for (const char* name : {"a.jpg", "b.jpg"})
            ASSERT_TRUE(folder->base.AddPicture(folder->StorePicture(name), &thumb));
        PictureRecord first = folder->base.Pictures()[0];
        first.state = kPictureRemoved;
        ASSERT_EQ(folder->base.UpdatePicture(first, nullptr), 1);
    }
    RecordingMaintenance progress;
    ASSERT_EQ(done.base.OptimizeProjectData(progress), PictureLibrary::kMaintenanceDone);
    interrupted.base.ClosePictureBase();
    WriteFileBytes(interrupted.ThumbnailPath(), done.ThumbnailBytes());
    WriteFileBytes(interrupted.dir / "FotoInfo.tmp", done.DatabaseBytes());

    ASSERT_EQ(interrupted.base.OpenPictureBase(interrupted.DatabasePath()), 1);
    // Opening renames FotoInfo.tmp into place, so the database matches `done` and its one record's
    // offset fits the new thumbnail store.
    EXPECT_EQ(interrupted.DatabaseBytes(), done.DatabaseBytes());
    EXPECT_FALSE(std::filesystem::exists(interrupted.dir / "FotoInfo.tmp"));
    ASSERT_EQ(interrupted.base.PictureCount(), 1u);
    EXPECT_TRUE(interrupted.base.LoadThumbnail(interrupted.base.Pictures()[0]));

    // Both staged files present: nothing was replaced yet, and both are dropped.
    interrupted.base.ClosePictureBase();
    const std::string database = interrupted.DatabaseBytes();
    // With both staged files present their contents are not used, and the old database stays.
    WriteFileBytes(interrupted.dir / "FotoInfo.tmp", "partial");
    WriteFileBytes(interrupted.dir / "Thumbnail.tmp", "partial");
    ASSERT_EQ(interrupted.base.OpenPictureBase(interrupted.DatabasePath()), 1);
    EXPECT_EQ(interrupted.DatabaseBytes(), database);
    EXPECT_FALSE(std::filesystem::exists(interrupted.dir / "FotoInfo.tmp"));
    EXPECT_FALSE(std::filesystem::exists(interrupted.dir / "Thumbnail.tmp"));
}
} // namespace
