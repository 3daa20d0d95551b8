/*
 * Tests the record of picture addresses that earlier runs stored, kept as a sorted list of address
 * digests in a binary file in the run folder. HarvestedAddresses loads that file, gathers the
 * digests of pictures this run stores or finds to be duplicates, and saves the earlier and new
 * digests together. A damaged file, or anything at that name other than a regular file, is
 * reported in the warning that Load returns and moved aside. A save that fails at any write leaves
 * the earlier file as it was. The last fixture runs LinkStore with the loaded list, where an
 * update run queues no address stored earlier, including links restored from a pause state.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/harvested_address_file.h"
#include "engine/harvested_addresses.h"
#include "engine/link_digest.h"
#include "engine/link_store.h"
#include "tests/support/progress_doubles.h"
#include "tests/support/run_task_maker.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_faults.h"

using namespace fotorake;

namespace
{
// The form data is optional, so the same address with and without form data yields two digests.
LinkRecord Link(std::string url, std::string postData = "")
{
    LinkRecord link;
    link.url = std::move(url);
    link.postData = std::move(postData);
    link.referrer = "http://h/";
    link.taskId = 1;
    link.level = 1;
    return link;
}

// The digest of an address with no form data, as LinkStore would compute it for such a link.
Md5Digest DigestOf(const std::string& url)
{
    return LinkDigest(Link(url));
}

std::string Bytes(const Md5Digest& digest)
{
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

// A file written from the layout, not through our writer: magic, count, reserved, digests as given.
std::string FileBytes(std::uint32_t count, const std::vector<Md5Digest>& digests)
{
    // The header is 16 bytes: the 8 given bytes, the count written low byte first (3 becomes 03 00
    // 00 00), then 4 zero bytes. Each digest adds 16 bytes, so three addresses make 64 bytes.
    std::string bytes("FRH0100\0", 8);
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((count >> (8 * i)) & 0xFF);
    bytes += std::string(4, '\0');
    for (const Md5Digest& digest : digests)
        bytes += Bytes(digest);
    return bytes;
}

// Sorted because the saved file holds its digests in ascending order, and Load rejects any other
// order.
std::vector<Md5Digest> SortedDigests(std::initializer_list<const char*> urls)
{
    std::vector<Md5Digest> digests;
    for (const char* url : urls)
        digests.push_back(DigestOf(url));
    std::sort(digests.begin(), digests.end());
    return digests;
}

// Stored names that differ only in their extension; a duplicate waiting on one counts once a
// picture is stored under the other.
const std::string kStoredName = "A\\abcdefghijklmnopqrst.jpg";
const std::string kSameContentOtherType = "A\\abcdefghijklmnopqrst.png";

class HarvestedAddressesTest : public ::testing::Test
{
protected:
    [[nodiscard]] std::filesystem::path File() const { return dir / kHarvestedAddressFile; }

    // What a fresh set reads back from the folder.
    [[nodiscard]] std::vector<bool> StoredEarlier(const std::vector<std::string>& urls) const
    {
        // A separate set, so the answers reflect only what the file on disk holds. An empty string
        // from Load means no warning.
        HarvestedAddresses read;
        EXPECT_EQ(read.Load(dir.Path()), "");
        std::vector<bool> answers;
        for (const std::string& url : urls)
            answers.push_back(read.StoredEarlier(DigestOf(url)));
        return answers;
    }

    TempDir dir;
    // Shared by Load and Save calls within a test, so several runs can be played in turn.
    HarvestedAddresses addresses;
};
} // namespace

TEST_F(HarvestedAddressesTest, StoredAddressesSurviveTheRoundTripSortedAndOnce)
{
    // A folder with no file yet loads as an empty list with no warning.
    EXPECT_EQ(addresses.Load(dir.Path()), "") << "no file yet is no damage";
    EXPECT_EQ(addresses.EarlierCount(), 0u);
    addresses.PictureStored(DigestOf("http://h/b.jpg"), kStoredName);
    addresses.PictureStored(DigestOf("http://h/a.jpg"), kStoredName);
    // Storing the same address twice keeps one digest, so the file counts two.
    addresses.PictureStored(DigestOf("http://h/b.jpg"), kStoredName);
    std::error_code error;
    ASSERT_TRUE(addresses.Save(dir.Path(), error)) << error.message();
    EXPECT_EQ(ReadFileBytes(File()), FileBytes(2, SortedDigests({"http://h/a.jpg", "http://h/b.jpg"})));

    // A second run adds to what the first stored.
    ASSERT_EQ(addresses.Load(dir.Path()), "");
    // After reloading, the digests saved by the first run are earlier ones.
    EXPECT_TRUE(addresses.StoredEarlier(DigestOf("http://h/a.jpg")));
    addresses.PictureStored(DigestOf("http://h/c.jpg"), kStoredName);
    // A digest gathered in this run answers false until it has been saved and loaded again.
    EXPECT_FALSE(addresses.StoredEarlier(DigestOf("http://h/c.jpg"))) << "this run's own are not earlier ones";
    ASSERT_TRUE(addresses.Save(dir.Path(), error));
    EXPECT_EQ(StoredEarlier({"http://h/a.jpg", "http://h/b.jpg", "http://h/c.jpg", "http://h/d.jpg"}),
              (std::vector<bool>{true, true, true, false}));
    // The second save merges the earlier and new digests: a 16-byte header and three 16-byte
    // digests.
    EXPECT_EQ(ReadFileBytes(File()).size(), 16u + 3 * 16);
}

TEST_F(HarvestedAddressesTest, FormDataMakesAnotherAddress)
{
    ASSERT_EQ(addresses.Load(dir.Path()), "");
    // The digest includes the form data, so only the exact pair id=1 matches later.
    addresses.PictureStored(LinkDigest(Link("http://h/pic.cgi", "id=1")), kStoredName);
    std::error_code error;
    ASSERT_TRUE(addresses.Save(dir.Path(), error));
    HarvestedAddresses read;
    ASSERT_EQ(read.Load(dir.Path()), "");
    EXPECT_TRUE(read.StoredEarlier(LinkDigest(Link("http://h/pic.cgi", "id=1"))));
    EXPECT_FALSE(read.StoredEarlier(LinkDigest(Link("http://h/pic.cgi", "id=2"))));
    EXPECT_FALSE(read.StoredEarlier(LinkDigest(Link("http://h/pic.cgi"))));
}

TEST_F(HarvestedAddressesTest, DuplicateCountsOnlyOnceItsPictureIsInTheLibrary)
{
    // DuplicateFound takes a callback that tells whether the picture is already in the library.
    // True counts the address at once; false holds it until a picture with that stored name is
    // recorded, and it is dropped if none ever is.
    ASSERT_EQ(addresses.Load(dir.Path()), "");
    // Already in the library.
    addresses.DuplicateFound(DigestOf("http://h/copy.jpg"), kStoredName, [] { return true; });
    // Another transfer of this run is storing it: it counts once that one is stored, under any extension.
    addresses.DuplicateFound(DigestOf("http://h/waits.png"), kSameContentOtherType, [] { return false; });
    // The transfer storing it fails: never stored.
    addresses.DuplicateFound(DigestOf("http://h/orphan.jpg"), "B\\zzzzzzzzzzzzzzzzzzzz.jpg", [] { return false; });
    // This records the original and also settles the duplicate waiting on the .png name, since the
    // two names differ only in extension.
    addresses.PictureStored(DigestOf("http://h/original.jpg"), kStoredName);
    std::error_code error;
    ASSERT_TRUE(addresses.Save(dir.Path(), error));
    EXPECT_EQ(
        StoredEarlier({"http://h/copy.jpg", "http://h/waits.png", "http://h/original.jpg", "http://h/orphan.jpg"}),
        (std::vector<bool>{true, true, true, false}));
}

// Damaged files: each gives a warning that says what is wrong, holds nothing, and is set aside
// unchanged; the end of the run writes a sound file in its place.
TEST_F(HarvestedAddressesTest, DamagedFileWarnsHoldsNothingAndIsSetAside)
{
    const std::vector<Md5Digest> three = SortedDigests({"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg"});
    const std::vector<Md5Digest> twoOfThree(three.begin(), three.begin() + 2);
    const std::vector<Md5Digest> reversed(three.rbegin(), three.rend());
    // A repeated digest is reported as out of order, so the loader requires strictly ascending
    // digests.
    const std::vector<Md5Digest> repeated = {three[0], three[0], three[1]};
    // Each case names the file bytes and the phrase the warning must contain. For the last cut
    // digest, 59 bytes leave two whole digests of three. The count of 4294967295 is checked
    // against the digests actually present and is reported as cut short.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"empty", "", "cut short"},
        {"header cut", std::string("FRH01", 5), "cut short"},
        {"digests cut", FileBytes(3, twoOfThree), "cut short: 2 of 3 addresses"},
        {"last digest cut", FileBytes(3, three).substr(0, 16 + 3 * 16 - 5), "cut short: 2 of 3 addresses"},
        {"foreign", "\x89PNG\r\n\x1a\n and then some more bytes of a picture", "not a list of picture addresses"},
        {"text", "http://h/1.jpg\nhttp://h/2.jpg\n", "not a list of picture addresses"},
        {"more than counted", FileBytes(2, three), "longer than its 2 addresses"},
        {"out of order", FileBytes(3, reversed), "out of order"},
        {"repeated", FileBytes(3, repeated), "out of order"},
        {"count beyond memory", FileBytes(0xFFFFFFFF, three), "cut short: 3 of 4294967295 addresses"},
    };
    // The same set is reused for every case, so each Load must drop what the earlier load held.
    // Any .damaged copy from the case before is replaced by the new one.
    for (const auto& damaged : cases)
    {
        SCOPED_TRACE(damaged.name);
        WriteFileBytes(File(), damaged.bytes);
        const std::string warning = addresses.Load(dir.Path());
        EXPECT_NE(warning.find("is damaged"), std::string::npos) << warning;
        EXPECT_NE(warning.find(damaged.problem), std::string::npos) << warning;
        EXPECT_NE(warning.find("It is kept as Harvested.md5.damaged"), std::string::npos) << warning;
        // A damaged file contributes nothing, not even the digests it does hold in full.
        EXPECT_EQ(addresses.EarlierCount(), 0u);
        EXPECT_FALSE(addresses.StoredEarlier(three[0]));
        // The damaged file is renamed away, so the name is free for the next save.
        EXPECT_FALSE(std::filesystem::exists(File()));
        EXPECT_EQ(ReadFileBytes(dir / kHarvestedAddressDamaged), damaged.bytes);

        addresses.PictureStored(DigestOf("http://h/new.jpg"), kStoredName);
        std::error_code error;
        ASSERT_TRUE(addresses.Save(dir.Path(), error));
        // The save writes a sound file holding only this run's digest.
        EXPECT_EQ(ReadFileBytes(File()), FileBytes(1, {DigestOf("http://h/new.jpg")}));
    }
}

// A FIFO would block the open for good; neither it nor a link to it is opened for reading.
TEST_F(HarvestedAddressesTest, SomethingOtherThanARegularFileIsDamagedAndNeverBlocks)
{
    // The FIFO is made once here and remade whenever a case moves it away.
    const std::filesystem::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A good file, so a symbolic link is refused even when its target holds a valid list.
    WriteFileBytes(dir / "real", FileBytes(1, {DigestOf("http://h/1.jpg")}));
    const struct
    {
        const char* name;
        std::function<void()> make;
        const char* problem;
    } cases[] = {
        {"FIFO", [&] { std::filesystem::rename(fifo, File()); }, "not a regular file"},
        {"link to a FIFO", [&] { std::filesystem::create_symlink(fifo, File()); }, "symbolic link"},
        {"link to a good file", [&] { std::filesystem::create_symlink(dir / "real", File()); }, "symbolic link"},
        {"folder", [&] { std::filesystem::create_directory(File()); }, "not a regular file"},
    };
    for (const auto& odd : cases)
    {
        SCOPED_TRACE(odd.name);
        // After the FIFO case, the FIFO was moved aside under the damaged name and removed, so it
        // is created again for the cases that link to it.
        if (!std::filesystem::exists(fifo))
        {
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        }
        odd.make();
        const std::string warning = addresses.Load(dir.Path());
        EXPECT_NE(warning.find(odd.problem), std::string::npos) << warning;
        EXPECT_EQ(addresses.EarlierCount(), 0u);
        // symlink_status sees a link itself, even one whose target is gone. The entry must have
        // been moved aside without being followed.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(File())));
        // Removes the set-aside entry, a folder in one case, so each case starts from an empty
        // damaged name.
        std::filesystem::remove_all(dir / kHarvestedAddressDamaged);
    }
}

// A dry run into another folder counts the writes a save makes. Each of those writes is then made
// to fail in turn against the real folder.
TEST_F(HarvestedAddressesTest, AFailedSaveLeavesTheEarlierFileWhole)
{
    ASSERT_EQ(addresses.Load(dir.Path()), "");
    addresses.PictureStored(DigestOf("http://h/kept.jpg"), kStoredName);
    std::error_code error;
    ASSERT_TRUE(addresses.Save(dir.Path(), error));
    const std::string before = ReadFileBytes(File());

    CountWrites counted;
    {
        HarvestedAddresses run;
        ASSERT_EQ(run.Load(dir.Path()), "");
        run.PictureStored(DigestOf("http://h/more.jpg"), kStoredName);
        TempDir elsewhere;
        // Saving elsewhere leaves the file in dir untouched while the writes are counted.
        ASSERT_TRUE(run.Save(elsewhere.Path(), error, &counted));
    }
    ASSERT_GT(counted.count, 0u);
    // Every write of the save, from the first to the last, gets its own failing attempt.
    for (std::size_t n = 1; n <= counted.count; ++n)
    {
        SCOPED_TRACE(n);
        HarvestedAddresses run;
        ASSERT_EQ(run.Load(dir.Path()), "");
        run.PictureStored(DigestOf("http://h/more.jpg"), kStoredName);
        FailNthWrite fault(n);
        EXPECT_FALSE(run.Save(dir.Path(), error, &fault));
        EXPECT_TRUE(error);
        // The earlier file must be byte for byte what it was before the failed save.
        EXPECT_EQ(ReadFileBytes(File()), before);
        // The folder must hold only the list itself, with no partial or extra file left by the
        // failed save.
        EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{std::string(kHarvestedAddressFile)});
    }
}

namespace
{
// An earlier run stores two addresses: one picture and one whose extension names a page. The
// fixture's LinkStore then loads that list through Harvested().
class SkipHarvestedTest : public ::testing::Test
{
protected:
    SkipHarvestedTest()
    {
        HarvestedAddresses earlier;
        EXPECT_EQ(earlier.Load(dir.Path()), "");
        earlier.PictureStored(DigestOf("http://h/old.jpg"), kStoredName);
        earlier.PictureStored(DigestOf("http://h/picture.php?id=7"), kStoredName);
        std::error_code error;
        EXPECT_TRUE(earlier.Save(dir.Path(), error));

        // One task, and the store not stopped, so AddLink takes links.
        store.SetRunTasks({MakeRunTask(1)});
        store.SetStopped(false);
        EXPECT_EQ(store.Harvested().Load(dir.Path()), "");
    }

    // AddLink returns 1 when it queues the link and 0 when it does not, as the tests below use it.
    std::int32_t Add(const std::string& url)
    {
        LinkRecord link = Link(url);
        return store.AddLink(link);
    }

    TempDir dir;
    RunCounters counters;
    LinkStore store{counters};
};
} // namespace

TEST_F(SkipHarvestedTest, UpdateRunQueuesNoAddressAnEarlierRunStoredAndCountsEachOnce)
{
    store.SkipHarvested(true);
    // With skipping on, an address stored earlier is not queued.
    EXPECT_EQ(Add("http://h/old.jpg"), 0);
    // The fragment does not change the digest, so this is the same address. Since picturesSkipped
    // ends at 2, finding it again is not counted a second time.
    EXPECT_EQ(Add("http://h/old.jpg#again"), 0) << "found again on another page";
    // An address that gave a picture although its extension names a page.
    EXPECT_EQ(Add("http://h/picture.php?id=7"), 0);
    EXPECT_EQ(Add("http://h/new.jpg"), 1);
    EXPECT_EQ(Add("http://h/page.html"), 1);
    // One skip each for old.jpg and the .php address.
    EXPECT_EQ(counters.picturesSkipped, 2);
    EXPECT_EQ(counters.picturesQueued, 1);
    EXPECT_EQ(counters.pagesQueued, 1);
}

// With skipping off, earlier digests have no effect, and the address is queued as a picture.
TEST_F(SkipHarvestedTest, OtherRunsFetchStoredAddressesAgain)
{
    store.SkipHarvested(false);
    EXPECT_EQ(Add("http://h/old.jpg"), 1);
    EXPECT_EQ(counters.picturesSkipped, 0);
    EXPECT_EQ(counters.picturesQueued, 1);
}

// The pause state is saved with skipping off, so it still holds an address an earlier run stored.
TEST_F(SkipHarvestedTest, ResumedUpdateRunDropsStoredAddressesFromThePausedQueue)
{
    // A run that was no update run paused with a stored address still queued.
    for (const char* url : {"http://h/old.jpg", "http://h/new.jpg"})
        ASSERT_EQ(Add(url), 1);
    ASSERT_EQ(store.SavePauseState(dir / "Pause"), 1);

    // Skipping is turned on before loading, so the filter applies to the restored queue.
    store.SkipHarvested(true);
    RecordingPauseLoad progress;
    ASSERT_EQ(store.LoadPauseState(dir / "Pause", progress), PauseLoadResult::Loaded);
    // Loading drops old.jpg and counts it as skipped.
    EXPECT_EQ(counters.picturesSkipped, 1);
    const LinkRecord next = store.GetNextLink();
    EXPECT_EQ(next.url, "http://h/new.jpg");
    // Only new.jpg remained: the call after it returns taskId -2 rather than another queued link.
    EXPECT_EQ(store.GetNextLink().taskId, -2);
}
