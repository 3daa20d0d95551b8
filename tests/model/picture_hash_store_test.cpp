/*
 * Checks PictureHashStore on its own and through PictureLibrary. Serialise and Parse are checked
 * byte by byte and against damaged input, and Save and Load round-trip through a file. A save
 * failing at any write must leave the previous file. The fixture then checks that a thumbnail's
 * look hash outlives reopening, is made again from the stored thumbnails when the hash file is
 * missing or damaged, follows a replaced thumbnail, and leaves the file once its picture is
 * removed and the data optimised.
 */
#include <gtest/gtest.h>

#include "model/picture_hash_store.h"
#include "model/picture_library.h"
#include "picture/perceptual_hash.h"
#include "tests/model/picture_library_fixture.h"
#include "tests/support/byte_image.h"
#include "tests/support/look_alike_pictures.h"
#include "tests/support/progress_doubles.h"
#include "tests/support/write_faults.h"

using namespace fotorake;

namespace
{
// Views the string's bytes as unsigned without copying, so the string must outlive the span.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The second entry uses an all-ones hash and a five-letter extension, so the full hash range and a
// longer name both pass through.
const std::vector<PictureHashStore::Entry> kEntries = {
    {1, "A\\abcdefghijklmnopqrst.jpg", 0x0123456789ABCDEFULL},
    {7, "z\\ABCDEFGHIJKLMNOPQRST.webp", ~std::uint64_t{0}},
};

TEST(PictureHashStore, FileLayoutIsHeaderThenFortyByteEntries)
{
    // Two entries make 20 header bytes plus 40 per entry, 100 bytes in all.
    const std::string bytes = PictureHashStore::Serialise(kEntries);
    ASSERT_EQ(bytes.size(), 20u + 2 * 40);
    EXPECT_EQ(bytes.substr(0, 8), "FRPHASH1");
    // The count, 2, sits at offset 8 right after the magic. Header bytes 12 to 19 are not compared
    // here.
    EXPECT_EQ(ByteDifference(ByteImage(4).U32(0, 2).Bytes(), bytes.substr(8, 4)), "");
    // An entry is the id, then the hash as its low 32 bits (0x89ABCDEF) followed by its high 32
    // bits (0x01234567), then the name.
    EXPECT_EQ(
        ByteDifference(ByteImage(12).U32(0, 1).U32(4, 0x89ABCDEF).U32(8, 0x01234567).Bytes(), bytes.substr(20, 12)),
        "");
    // The name field runs from byte 32 to 59: 28 bytes, here 26 characters padded with two zero
    // bytes.
    EXPECT_EQ(bytes.substr(32, 28), std::string("A\\abcdefghijklmnopqrst.jpg") + std::string(2, '\0'));
    const auto parsed = PictureHashStore::Parse(Bytes(bytes));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[1].id, 7u);
    EXPECT_EQ((*parsed)[1].savedName, "z\\ABCDEFGHIJKLMNOPQRST.webp");
    EXPECT_EQ((*parsed)[1].hash, ~std::uint64_t{0});
}

TEST(PictureHashStore, AnythingButAWholeUnalteredStoreIsRefused)
{
    const std::string good = PictureHashStore::Serialise(kEntries);
    std::string altered = good;
    altered[40] ^= 0x01; // inside the first name: the checksum no longer fits
    std::string longerCount = good;
    // Offset 8 is the count, so 3 claims an entry the bytes do not hold.
    longerCount[8] = 3;
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"magic alone", "FRPHASH1"},
        {"foreign magic", "FRD0110" + good.substr(7)},
        {"truncated", good.substr(0, good.size() - 1)},
        {"trailing byte", good + '\0'},
        {"count beyond the entries", longerCount},
        {"altered entry", altered},
        {"thumbnail store", "TND0110" + std::string(40, '\0')},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(PictureHashStore::Parse(Bytes(bytes))) << what;
    // An empty store is a store.
    EXPECT_TRUE(PictureHashStore::Parse(Bytes(PictureHashStore::Serialise({}))));
}

TEST(PictureHashStore, LoadsWhatItSavedAndDropsAnUntrustedFile)
{
    TempDir dir;
    const auto file = dir / PictureHashStore::kFileName;
    PictureHashStore store;
    store.Put(3, "A\\abcdefghijklmnopqrst.jpg", 42);
    store.Put(4, "B\\abcdefghijklmnopqrst.jpg", 43);
    ASSERT_TRUE(store.Save(file));
    // Saving leaves the store file alone in the folder, with no temporary file beside it.
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{std::string(PictureHashStore::kFileName)});

    PictureHashStore loaded;
    ASSERT_TRUE(loaded.Load(file));
    EXPECT_EQ(loaded.Find(3, "A\\abcdefghijklmnopqrst.jpg"), 42u);
    // An id whose picture has another name now is another picture.
    EXPECT_FALSE(loaded.Find(4, "C\\abcdefghijklmnopqrst.jpg"));
    // An unknown id misses even with a stored name that is present.
    EXPECT_FALSE(loaded.Find(5, "A\\abcdefghijklmnopqrst.jpg"));

    std::string bytes = ReadFileBytes(file);
    WriteFileBytes(file, bytes.substr(0, bytes.size() - 3));
    // Three bytes short of a whole store, the load fails and also empties what was loaded before.
    EXPECT_FALSE(loaded.Load(file));
    EXPECT_EQ(loaded.Size(), 0u);
    EXPECT_FALSE(loaded.Load(dir / "missing.dat"));
}

TEST(PictureHashStore, AFailedSaveAtAnyWriteLeavesTheOldFile)
{
    TempDir dir;
    const auto file = dir / PictureHashStore::kFileName;
    PictureHashStore store;
    store.Put(1, "A\\abcdefghijklmnopqrst.jpg", 1);
    ASSERT_TRUE(store.Save(file));
    const std::string old = ReadFileBytes(file);
    store.Put(2, "B\\abcdefghijklmnopqrst.jpg", 2);
    // A save to another file counts the writes one save makes. Each of those writes is then failed
    // in turn against the real file, whose old bytes must survive every time.
    CountWrites counter;
    ASSERT_TRUE(store.Save(dir / "count.dat", &counter));
    ASSERT_GT(counter.count, 0u);
    for (std::size_t n = 1; n <= counter.count; ++n)
    {
        FailNthWrite fault(n);
        EXPECT_FALSE(store.Save(file, &fault)) << n;
        EXPECT_EQ(ReadFileBytes(file), old) << n;
    }
}

class LibraryLookHashes : public ::testing::Test
{
protected:
    // Adds a stored picture with `pixels` as its thumbnail. If adding fails, the test is marked
    // failed and a default record comes back so the test can go on.
    [[nodiscard]] PictureRecord AddWithThumbnail(const std::string& name, const BgraBitmap& pixels)
    {
        auto added = folder.base.AddPicture(folder.StorePicture(name), &pixels);
        EXPECT_TRUE(added);
        return added.value_or(PictureRecord{});
    }
    // Reopening reads the database and the hash file from disk again, and 1 is the result the open
    // must give.
    void Reopen() { ASSERT_EQ(folder.base.OpenPictureBase(folder.DatabasePath()), 1); }
    [[nodiscard]] std::filesystem::path HashFile() const { return folder.dir / PictureHashStore::kFileName; }

    PictureFolderFixture folder;
    const BgraBitmap thumbnail = PhotoLikeBitmap(90, 67, 21);
};

TEST_F(LibraryLookHashes, AThumbnailsHashIsKeptFromItsPixelsAcrossReopening)
{
    const PictureRecord picture = AddWithThumbnail("a.jpg", thumbnail);
    const PictureRecord unthumbed = *folder.base.AddPicture(folder.StorePicture("b.jpg"), nullptr);
    Reopen();
    ASSERT_TRUE(std::filesystem::exists(HashFile()));
    // The kept hash is that of the pixels handed over, not of the thumbnail after its JPEG coding.
    EXPECT_EQ(folder.base.LookHash(picture), PerceptualHash(thumbnail));
    EXPECT_FALSE(folder.base.LookHash(unthumbed));
}

TEST_F(LibraryLookHashes, MissingOrDamagedHashesAreMadeAgainFromTheStoredThumbnails)
{
    const PictureRecord picture = AddWithThumbnail("a.jpg", thumbnail);
    folder.base.ClosePictureBase();
    const std::string written = ReadFileBytes(HashFile());
    // Three kinds of damage: no file, only its first 30 bytes, and the right magic followed by
    // garbage.
    for (const std::string& damage : {std::string(), written.substr(0, 30), std::string("FRPHASH1garbage")})
    {
        if (damage.empty())
            std::filesystem::remove(HashFile());
        else
            WriteFileBytes(HashFile(), damage);
        Reopen();
        // From the stored JPEG of the thumbnail: its coding moves a hash by a few bits at most.
        const auto hash = folder.base.LookHash(picture);
        ASSERT_TRUE(hash);
        EXPECT_LE(HashDistance(*hash, PerceptualHash(thumbnail)), 3);
        // Saving writes the recomputed hash back, so the file holds exactly that one entry again.
        ASSERT_EQ(folder.base.SaveLookHashes(), 1);
        const auto stored = PictureHashStore::Parse(Bytes(ReadFileBytes(HashFile())));
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->size(), 1u);
        EXPECT_EQ(stored->front().hash, *hash);
    }
}

TEST_F(LibraryLookHashes, ReplacedThumbnailsReplaceTheHashAndRemovedPicturesLeaveTheFile)
{
    PictureRecord first = AddWithThumbnail("a.jpg", thumbnail);
    const PictureRecord second = AddWithThumbnail("b.jpg", thumbnail);
    const BgraBitmap other = PhotoLikeBitmap(90, 67, 22);
    // Both ways of giving a picture a new thumbnail, UpdatePicture with a bitmap and
    // StoreThumbnail, replace its hash.
    ASSERT_EQ(folder.base.UpdatePicture(first, &other), 1);
    EXPECT_EQ(folder.base.LookHash(first), PerceptualHash(other));
    ASSERT_EQ(folder.base.StoreThumbnail(second.id, FieldText(second.savedName), other), 1);
    EXPECT_EQ(folder.base.LookHash(second), PerceptualHash(other));

    first.state = kPictureRemoved;
    ASSERT_EQ(folder.base.UpdatePicture(first, nullptr), 1);
    RecordingMaintenance progress;
    // Optimising drops the removed first picture, and closing leaves the hash file with the second
    // entry alone.
    ASSERT_EQ(folder.base.OptimizeProjectData(progress), PictureLibrary::kMaintenanceDone);
    folder.base.ClosePictureBase();
    const auto stored = PictureHashStore::Parse(Bytes(ReadFileBytes(HashFile())));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().savedName, FieldText(second.savedName));
}
} // namespace
