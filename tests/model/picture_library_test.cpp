/*
 * Exercises PictureLibrary against two files: a database of a 19-byte header followed by 436-byte
 * picture records, and a thumbnail store of an 11-byte header followed by length-prefixed blocks.
 * Most tests build a PictureFolderFixture, add or update records through the library, and then
 * either compare raw file bytes built with ByteImage through ByteDifference, or reopen the
 * database with OpenPictureBase and check what reads back. Expected layouts are written as plain
 * offsets, so any change to the on-disk format shows up as a byte mismatch. Other tests cover
 * refused opens, partial trailing records, thumbnail size limits and repair of the store header.
 */
#include <gtest/gtest.h>

#include "model/picture_library.h"
#include "model/system_options.h"
#include "tests/model/picture_library_fixture.h"
#include "tests/support/byte_image.h"

using namespace fotorake;

namespace
{
TEST(PictureLibrary, ANewDatabaseIsExactly19BytesAndTheStoreAn11ByteHeader)
{
    PictureFolderFixture folder;
    // The header holds the magic text at 0, the last id at 7 (zero while empty), the record size
    // 436 at 11 and the header size 19 at 15. ByteDifference yields an empty string only when the
    // two byte strings match.
    const std::string expected = ByteImage(19).Text(0, "FRD0110").U32(7, 0).U32(11, 436).U32(15, 19).Bytes();
    EXPECT_EQ(ByteDifference(expected, folder.DatabaseBytes()), "");
    // A fresh store is only its 11-byte header, so the first thumbnail block will start at offset
    // 11.
    EXPECT_EQ(ByteDifference(ByteImage(11).Text(0, "TND0110").Bytes(), folder.ThumbnailBytes()), "");
    EXPECT_TRUE(folder.base.HasThumbnailStore());
}

TEST(PictureLibrary, ThreePicturesMakeThreeRecordsAfterTheHeader)
{
    PictureFolderFixture folder;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(folder.base.AddPicture(folder.StorePicture(name), nullptr));
    EXPECT_EQ(folder.base.LastId(), 3u);
    const std::string bytes = folder.DatabaseBytes();
    // Records are appended with no gap: 19 + 3 × 436 = 1327 bytes.
    ASSERT_EQ(bytes.size(), 19u + 3 * 436);
    // The last-id field at offset 7 is rewritten on every add and now holds 3.
    EXPECT_EQ(ByteImage(4).U32(0, 3).Bytes(), bytes.substr(7, 4));

    // Reopening reads the records from disk, so the checks below test the file rather than what
    // AddPicture kept in memory.
    ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1);
    const auto pictures = folder.base.Pictures();
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(folder.base.LoadedCount(), 3u);
    // The second record starts at 19 + 436 = 455; UpdatePicture later relies on this recordOffset
    // to find the record.
    EXPECT_EQ(pictures[1].recordOffset, 455);
    EXPECT_EQ(pictures[1].id, 2u);
    EXPECT_STREQ(pictures[1].fileName, "b.jpg");
    // Inside a record the file name starts at offset 99 and is stored zero-terminated.
    EXPECT_EQ(bytes.substr(455 + 99, 6), std::string("b.jpg\0", 6));
}

// The record of the file format, built from its layout table.
std::string RecordFromTable()
{
    ByteImage record(436);
    // Every field gets a distinct value, including a negative height and a nonzero reserved byte,
    // so a field read from the wrong offset or with the wrong width fails the next test.
    record.I32(0, 7).U32(4, 42).Text(8, "the notes").Text(72, "A\\abcdefghijklmnopqrst.png").Text(99, "photo.png");
    record.U8(163, 0).I32(164, 1100000000).I32(168, 1200000000).Text(172, "http://example.test/page.html");
    // The offsets 406 to 434 match the fields checked below, in order: frames, thumbOffset, width,
    // height, dpi, depth, size, type, reserved and state.
    record.U8(406, 2).I32(408, 0).I32(412, 640).I32(416, -480).I32(420, 300).U8(424, 32).I32(428, 123456);
    record.U8(432, 9).U8(433, 0x5A).U8(434, 1);
    return record.Bytes();
}

TEST(PictureLibrary, ARecordBuiltFromTheTableReadsBackFieldByField)
{
    TempDir dir;
    // The header and the record both carry 42, which is what LastId reports after the open.
    const std::string header = ByteImage(19).Text(0, "FRD0110").U32(7, 42).U32(11, 436).U32(15, 19).Bytes();
    // A trailing part of a record is ignored.
    WriteFileBytes(dir / "FotoInfo.dat", header + RecordFromTable() + std::string(100, 'x'));
    PictureLibrary base;
    // Only one whole 436-byte record fits after the header, so the 100 trailing bytes give no
    // second picture.
    ASSERT_EQ(base.OpenPictureBase(dir / "FotoInfo.dat"), 1);
    EXPECT_EQ(base.LastId(), 42u);
    const auto pictures = base.Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    const PictureRecord& p = pictures[0];
    // recordOffset is the record's position in the file, here directly after the 19-byte header.
    EXPECT_EQ(p.recordOffset, 19);
    EXPECT_EQ(p.taskId, 7);
    EXPECT_EQ(p.id, 42u);
    EXPECT_STREQ(p.notes, "the notes");
    EXPECT_STREQ(p.savedName, "A\\abcdefghijklmnopqrst.png");
    EXPECT_STREQ(p.fileName, "photo.png");
    EXPECT_EQ(p.fileDate, 1100000000);
    EXPECT_EQ(p.downloadTime, 1200000000);
    EXPECT_EQ(p.referrer, "http://example.test/page.html");
    EXPECT_EQ(p.frames, 2);
    EXPECT_EQ(p.thumbOffset, 0);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, -480);
    EXPECT_EQ(p.dpi, 300);
    EXPECT_EQ(p.depth, 32);
    EXPECT_EQ(p.size, 123456);
    EXPECT_EQ(p.type, 9);
    EXPECT_EQ(p.reserved, 0x5A);
    EXPECT_EQ(p.state, 1);
    // Written back unchanged, the record is the same bytes.
    PictureRecord same = p;
    // A return of 1 means the record was written back at its recordOffset.
    ASSERT_EQ(base.UpdatePicture(same, nullptr), 1);
    base.ClosePictureBase();
    // Only the record's own 436 bytes at offset 19 are compared; the file is read after
    // ClosePictureBase.
    EXPECT_EQ(ByteDifference(RecordFromTable(), ReadFileBytes(dir / "FotoInfo.dat").substr(19, 436)), "");
}

TEST(PictureLibrary, LongTextsAreWrittenToTheirStoredWidthAndReadToTheirListWidth)
{
    PictureFolderFixture folder;
    PictureFileRecord record = folder.StorePicture("x.jpg");
    const std::string fileName = std::string(36, 'f') + ".jpg"; // 40 characters
    CopyToField(record.fileName, fileName);
    CopyToField(record.referrer, "http://example.test/" + std::string(300, 'r'));
    const auto added = folder.base.AddPicture(record, nullptr);
    ASSERT_TRUE(added);
    // The returned record holds at most 31 characters of the name, although the file keeps all 40.
    EXPECT_EQ(std::string(added->fileName), fileName.substr(0, 31));
    // The referrer of 20 + 300 = 320 characters comes back cut to 233.
    EXPECT_EQ(added->referrer.size(), 233u);
    // The stored name field at 19 + 99 takes all 40 characters plus the terminator.
    EXPECT_EQ(folder.DatabaseBytes().substr(19 + 99, 41), fileName + '\0');

    ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1);
    // Reading from disk gives the same 31-character cut as the in-memory record.
    EXPECT_EQ(std::string(folder.base.Pictures()[0].fileName), fileName.substr(0, 31));
}

TEST(PictureLibrary, UpdatePictureRewritesTheRecordInPlace)
{
    PictureFolderFixture folder;
    ASSERT_TRUE(folder.base.AddPicture(folder.StorePicture("a.jpg"), nullptr));
    auto second = folder.base.AddPicture(folder.StorePicture("b.jpg"), nullptr);
    ASSERT_TRUE(second);
    const std::string before = folder.DatabaseBytes();
    second->state = kPictureChecked;
    CopyToField(second->notes, "checked it");
    EXPECT_EQ(folder.base.UpdatePicture(*second, nullptr), 1);
    // TakeLibraryChanged reports a change once and clears it, so the second call returns false.
    EXPECT_TRUE(folder.base.TakeLibraryChanged());
    EXPECT_FALSE(folder.base.TakeLibraryChanged());
    const std::string after = folder.DatabaseBytes();
    ASSERT_EQ(after.size(), before.size());
    // The header and first record (the first 455 bytes) stay as they were; only the second record
    // is rewritten.
    EXPECT_EQ(after.substr(0, 455), before.substr(0, 455));
    // Within a record, state is the byte at 434 and notes start at 8.
    EXPECT_EQ(after[455 + 434], kPictureChecked);
    EXPECT_EQ(after.substr(455 + 8, 11), std::string("checked it\0", 11));
    EXPECT_EQ(folder.base.Pictures()[1].state, kPictureChecked);

    PictureRecord unknown = *second;
    unknown.id = 99;
    // An id that no record has is refused with 0.
    EXPECT_EQ(folder.base.UpdatePicture(unknown, nullptr), 0);
    PictureRecord unstored = *second;
    unstored.recordOffset = 10;
    // A recordOffset that does not match the record's place, here inside the header, is also
    // refused; the file stays byte for byte as it was.
    EXPECT_EQ(folder.base.UpdatePicture(unstored, nullptr), 0);
    EXPECT_EQ(folder.DatabaseBytes(), after);
}

TEST(PictureLibrary, AStoredThumbnailKeepsTheCurrentRecordAndLeavesTheViewsAlone)
{
    PictureFolderFixture folder;
    auto picture = folder.base.AddPicture(folder.StorePicture("a.jpg"), nullptr);
    ASSERT_TRUE(picture);
    // A copy taken before the state change below.
    const PictureRecord loaderCopy = *picture;
    // Checked on the GUI thread while the loader made the thumbnail from its older copy.
    picture->state = kPictureChecked;
    ASSERT_EQ(folder.base.UpdatePicture(*picture, nullptr), 1);
    // Clears the flag so the check after StoreThumbnail sees only what StoreThumbnail does.
    static_cast<void>(folder.base.TakeLibraryChanged());

    BgraBitmap thumbnail;
    thumbnail.Reset(20, 10);
    thumbnail.Fill(200, 100, 50, 255);
    // StoreThumbnail needs both the id and the saved name to match one record; a wrong name here
    // or a wrong id on the next line returns 0.
    EXPECT_EQ(folder.base.StoreThumbnail(loaderCopy.id, "no\\suchstorednameofit.jpg", thumbnail), 0);
    EXPECT_EQ(folder.base.StoreThumbnail(loaderCopy.id + 1, FieldText(loaderCopy.savedName), thumbnail), 0);
    ASSERT_EQ(folder.base.StoreThumbnail(loaderCopy.id, FieldText(loaderCopy.savedName), thumbnail), 1);
    // Storing a thumbnail does not raise the library-changed flag.
    EXPECT_FALSE(folder.base.TakeLibraryChanged());

    ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1);
    const PictureRecord stored = folder.base.Pictures()[0];
    // The record on disk keeps the newer checked state although the thumbnail came from the older
    // copy, so only its thumbnail offset was written, not the loader's whole record.
    EXPECT_EQ(stored.state, kPictureChecked);
    // The block lies past the 11-byte store header.
    EXPECT_GT(stored.thumbOffset, 10);
    const auto loaded = folder.base.LoadThumbnail(stored);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bitmap.Width(), 20);

    SystemOptions noStore;
    noStore.saveThumb = 0;
    folder.base.UseOptions(noStore);
    // With saveThumb at 0 StoreThumbnail refuses even for a matching id and name.
    EXPECT_EQ(folder.base.StoreThumbnail(stored.id, FieldText(stored.savedName), thumbnail), 0);
}

TEST(PictureLibrary, OpenFailuresLeaveTheFileAsItIs)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        StoreError error;
    };
    const std::string good = PictureLibrary::Header(5);
    // The cases are a changed magic, a file shorter than the magic, a record size of 435, a header
    // size of 20, and a file that ends inside the size fields.
    const Case cases[] = {
        {"wrong magic", "FRD0111" + good.substr(7), StoreError::BadMagic},
        {"shorter than the magic", "FRD", StoreError::BadMagic},
        {"record size", good.substr(0, 11) + ByteImage(8).U32(0, 435).U32(4, 19).Bytes(), StoreError::BadHeaderSizes},
        {"header size", good.substr(0, 15) + ByteImage(4).U32(0, 20).Bytes(), StoreError::BadHeaderSizes},
        {"ends inside the header", good.substr(0, 13), StoreError::BadHeaderSizes},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        WriteFileBytes(dir / "FotoInfo.dat", c.bytes);
        PictureLibrary base;
        EXPECT_EQ(base.OpenPictureBase(dir / "FotoInfo.dat"), 0) << c.name;
        EXPECT_EQ(base.LastError(), c.error) << c.name;
        EXPECT_EQ(base.LastId(), 0u) << c.name;
        // A refused open writes nothing to the file.
        EXPECT_EQ(ReadFileBytes(dir / "FotoInfo.dat"), c.bytes) << c.name;
        // After a failed open AddPicture adds nothing.
        EXPECT_FALSE(base.AddPicture(PictureFileRecord{}, nullptr)) << c.name;
        // The project open creates only a missing database, never one it could not read.
        EXPECT_FALSE(base.OpenOrCreate(dir.Path())) << c.name;
        EXPECT_EQ(ReadFileBytes(dir / "FotoInfo.dat"), c.bytes) << c.name;
    }
    TempDir empty;
    PictureLibrary base;
    // A missing file fails OpenPictureBase with OpenFailed, while OpenOrCreate makes a fresh
    // 19-byte database.
    EXPECT_EQ(base.OpenPictureBase(empty / "FotoInfo.dat"), 0);
    EXPECT_EQ(base.LastError(), StoreError::OpenFailed);
    EXPECT_TRUE(base.OpenOrCreate(empty.Path()));
    EXPECT_EQ(ReadFileBytes(empty / "FotoInfo.dat").size(), 19u);
}

TEST(PictureLibrary, AddingAfterAPartialTailKeepsEveryRecordInItsPlace)
{
    PictureFolderFixture folder;
    ASSERT_TRUE(folder.base.AddPicture(folder.StorePicture("a.jpg"), nullptr));
    folder.base.ClosePictureBase();
    // Appends 100 bytes of a partial record after the only whole one.
    WriteFileBytes(folder.DatabasePath(), folder.DatabaseBytes() + std::string(100, 'x'));
    ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1);
    const auto added = folder.base.AddPicture(folder.StorePicture("b.jpg"), nullptr);
    ASSERT_TRUE(added);
    // The new record goes at 19 + 436 = 455, over the partial tail, not after it at 555.
    EXPECT_EQ(added->recordOffset, 455);
    ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1);
    ASSERT_EQ(folder.base.PictureCount(), 2u);
    EXPECT_STREQ(folder.base.Pictures()[1].fileName, "b.jpg");
}

TEST(PictureLibrary, ThumbnailsAreStoredAsBlocksFromOffset11)
{
    PictureFolderFixture folder;
    const BgraBitmap thumb = PictureFolderFixture::SmallThumbnail();
    const auto first = folder.base.AddPicture(folder.StorePicture("a.jpg"), &thumb);
    ASSERT_TRUE(first);
    // The first block starts right after the 11-byte store header.
    EXPECT_EQ(first->thumbOffset, 11);
    const std::string store = folder.ThumbnailBytes();
    std::uint32_t length = 0;
    // Each block is a 4-byte length followed by that many data bytes, so the whole store is 11 + 4
    // + length.
    std::memcpy(&length, store.data() + 11, 4);
    EXPECT_EQ(store.size(), 11 + 4 + length);
    // A block holds at most 10,240 bytes.
    EXPECT_LE(length, 10240u);
    // The block's data begins with the two bytes that open a JPEG stream.
    EXPECT_EQ(store.substr(15, 2), "\xFF\xD8");

    const auto loaded = folder.base.LoadThumbnail(*first);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bitmap.Width(), 90);
    EXPECT_EQ(loaded->bitmap.Height(), 67);
    // Besides the bitmap, LoadThumbnail returns the full picture size, the saved file name and the
    // display name.
    EXPECT_EQ(loaded->fullWidth, 320);
    EXPECT_EQ(loaded->fullHeight, 240);
    EXPECT_EQ(loaded->pictureFile, first->savedName);
    EXPECT_EQ(loaded->displayName, "a.jpg");

    // A second thumbnail for the same picture is a new block; the record points at it.
    PictureRecord picture = *first;
    const BgraBitmap other = PictureFolderFixture::SmallThumbnail(50, 40);
    // The record is passed by reference, and UpdatePicture sets its thumbOffset to the newly
    // appended block.
    ASSERT_EQ(folder.base.UpdatePicture(picture, &other), 1);
    // The new block begins where the store ended, so the first block stays in the file.
    EXPECT_EQ(picture.thumbOffset, static_cast<std::int32_t>(store.size()));
    EXPECT_EQ(folder.base.LoadThumbnail(picture)->bitmap.Width(), 50);
}

TEST(PictureLibrary, ThumbnailsThatCannotBeStoredLeaveTheRecordWithout)
{
    PictureFolderFixture folder;
    // Noise does not compress: its JPEG is far above 10,240 bytes.
    BgraBitmap noise;
    noise.Reset(300, 300);
    // A fixed seed gives the same noise on every run.
    std::uint32_t seed = 7;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
        {
            seed = seed * 1664525 + 1013904223;
            // The high, middle and low bytes of the state become the three colour channels.
            PutBgra(noise.Pixel(x, y), static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(seed >> 16),
                    static_cast<std::uint8_t>(seed >> 8));
        }
    const auto added = folder.base.AddPicture(folder.StorePicture("noise.jpg"), &noise);
    ASSERT_TRUE(added);
    // A thumbnail whose JPEG exceeds the block limit is not stored: thumbOffset stays 0 and the
    // store is still only its 11-byte header.
    EXPECT_EQ(added->thumbOffset, 0);
    EXPECT_EQ(folder.ThumbnailBytes().size(), 11u);

    // With "SAVETHUMB" off nothing is appended either.
    SystemOptions options;
    options.saveThumb = 0;
    folder.base.UseOptions(options);
    const BgraBitmap thumb = PictureFolderFixture::SmallThumbnail();
    const auto second = folder.base.AddPicture(folder.StorePicture("b.jpg"), &thumb);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->thumbOffset, 0);
    EXPECT_EQ(folder.ThumbnailBytes().size(), 11u);
    // A record with thumbOffset 0 has no thumbnail to load.
    EXPECT_FALSE(folder.base.LoadThumbnail(*second));
}

TEST(PictureLibrary, BrokenBlocksCountAsMissing)
{
    PictureFolderFixture folder;
    const BgraBitmap thumb = PictureFolderFixture::SmallThumbnail();
    auto picture = folder.base.AddPicture(folder.StorePicture("a.jpg"), &thumb);
    ASSERT_TRUE(picture);
    const std::string store = folder.ThumbnailBytes();
    // The lengths are zero, one over the 10,240-byte limit, and far beyond the data in the store.
    for (const std::uint32_t length : {0u, 10241u, 100000u})
    {
        // The library is closed before the store is rewritten, so the reopen reads the changed
        // bytes.
        folder.base.ClosePictureBase();
        WriteFileBytes(folder.ThumbnailPath(),
                       store.substr(0, 11) + ByteImage(4).U32(0, length).Bytes() + store.substr(15));
        ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1);
        EXPECT_FALSE(folder.base.LoadThumbnail(*picture)) << length;
    }
    // The offsets are zero, inside the header, inside the length field, and the end of the store.
    for (const std::int32_t offset : {0, 10, 12, static_cast<std::int32_t>(store.size())})
    {
        PictureRecord moved = *picture;
        moved.thumbOffset = offset;
        EXPECT_FALSE(folder.base.LoadThumbnail(moved)) << offset;
    }
}

TEST(PictureLibrary, ThumbnailStoreHeaderIsRepairedOrLeftAlone)
{
    PictureFolderFixture folder;
    folder.base.ClosePictureBase();
    // A store of 3 bytes is rewritten to a whole header.
    WriteFileBytes(folder.ThumbnailPath(), "TND");
    ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1);
    EXPECT_TRUE(folder.base.HasThumbnailStore());
    // Header() gives the 11 bytes that a fresh store holds.
    EXPECT_EQ(folder.ThumbnailBytes(), ThumbnailStore::Header());
    const BgraBitmap thumb = PictureFolderFixture::SmallThumbnail();
    // After the repair the first block goes at offset 11 again.
    EXPECT_EQ(folder.base.AddPicture(folder.StorePicture("a.jpg"), &thumb)->thumbOffset, 11);

    // A missing store is made; someone else's file is left alone and the database works without it.
    folder.base.ClosePictureBase();
    std::filesystem::remove(folder.ThumbnailPath());
    ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1);
    EXPECT_EQ(folder.ThumbnailBytes(), ThumbnailStore::Header());
    folder.base.ClosePictureBase();
    // A file with other content in place of the store header.
    WriteFileBytes(folder.ThumbnailPath(), "GIF89a and more");
    ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1);
    // The store is not used, so the thumbnail below is not stored and the file keeps its content.
    EXPECT_FALSE(folder.base.HasThumbnailStore());
    const auto added = folder.base.AddPicture(folder.StorePicture("b.jpg"), &thumb);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->thumbOffset, 0);
    EXPECT_EQ(folder.ThumbnailBytes(), "GIF89a and more");
}

TEST(PictureLibrary, NameInUseComparesTheFirst22Characters)
{
    PictureFolderFixture folder;
    const auto added = folder.base.AddPicture(folder.StorePicture("a.jpg"), nullptr);
    ASSERT_TRUE(added);
    const std::string name = added->savedName;
    EXPECT_TRUE(folder.base.NameInUse(name));
    // Only the first 22 characters are compared, so a different ending still counts as in use.
    EXPECT_TRUE(folder.base.NameInUse(name.substr(0, 22) + ".gif"));
    std::string other = name;
    // Changing a character at index 10, within the compared 22, makes a name not in use.
    other[10] = other[10] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(folder.base.NameInUse(other));
    EXPECT_FALSE(folder.base.NameInUse(""));
    ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1);
    // After a reopen the names are found from the records read from disk.
    EXPECT_TRUE(folder.base.NameInUse(name));
}

TEST(PictureLibrary, FlushReachesTheDiskOnlyWhenOpen)
{
    PictureFolderFixture folder;
    // FlushPictureBase returns 1 while the library is open and 0 after Close.
    EXPECT_EQ(folder.base.FlushPictureBase(), 1);
    EXPECT_TRUE(folder.base.Flush());
    folder.base.Close();
    EXPECT_EQ(folder.base.FlushPictureBase(), 0);
}
} // namespace
