/*
 * Tests how LinkStore saves and loads its pause state. base.m01 holds a 16-byte MD5 digest of url
 * plus form data for each visited link, base.m02 a little-endian count followed by fixed-size
 * entries, and base.m03 the whole fields of entries that the queue file cuts. The expected bytes
 * are built here from the layout, not through the store's encoder. Loading judges every entry
 * again against the current run tasks and reports refusals through a RunObserver and the counters,
 * and progress through RecordingPauseLoad. Truncated, missing and non-regular files, cancelled
 * loads and failed saves are covered.
 */
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/link_store.h"
#include "engine/pause_entry.h"
#include "engine/run_observer.h"
#include "platform/md5.h"
#include "tests/support/progress_doubles.h"
#include "tests/support/run_task_maker.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_faults.h"

using namespace fotorake;

namespace
{
LinkRecord Link(std::string url, std::int32_t taskId = 1, std::int32_t level = 1)
{
    LinkRecord link;
    link.url = std::move(url);
    link.referrer = "http://h/";
    link.taskId = taskId;
    link.level = level;
    return link;
}

// Four bytes, lowest first: 3 becomes 03 00 00 00, the form of the count and of the three integer
// fields.
std::string LittleEndian(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Pads with zero bytes up to width; longer text is cut with no zero left, so callers pass 255
// bytes where the file keeps 255 of 256.
std::string Field(std::string_view text, std::size_t width)
{
    std::string field(text);
    field.resize(width, '\0');
    return field;
}

// One queue-file entry written from the layout, not through our encoder.
std::string Entry(std::int32_t taskId, std::int32_t classHint, std::int32_t level, std::string_view text,
                  std::string_view url, std::string_view postData, std::string_view referrer)
{
    // Three int32 values, then fields of 64, 256, 256 and 256 bytes: 12 + 832 = 844 bytes an
    // entry.
    return LittleEndian(static_cast<std::uint32_t>(taskId)) + LittleEndian(static_cast<std::uint32_t>(classHint)) +
           LittleEndian(static_cast<std::uint32_t>(level)) + Field(text, 64) + Field(url, 256) + Field(postData, 256) +
           Field(referrer, 256);
}

// MD5 of url followed by post data, as raw 16 bytes; the visited file holds these back to back.
std::string DigestBytes(std::string_view urlAndPost)
{
    const Md5Digest digest = Md5(urlAndPost);
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

// The links the store refuses, as "URL reason: detail".
class NotTakenRecorder final : public RunObserver
{
public:
    void ConnectionStatus(int, std::string_view, std::optional<int>) override {}
    void RunMessage(std::string_view) override {}
    void RunEnded() override {}
    // Keeps only NotTaken outcomes that carry a reason; the other observer calls are ignored.
    void LinkFinished(const FinishedLink& link) override
    {
        if (link.outcome == LinkOutcome::NotTaken && link.reason)
            notTaken.push_back(std::string(link.url) + " " + std::string(NotTakenReasonName(*link.reason)) + ": " +
                               std::string(link.detail));
    }

    std::vector<std::string> notTaken;
};

class PauseStateTest : public ::testing::Test
{
protected:
    PauseStateTest()
    {
        store.SetRunTasks({MakeRunTask(1), MakeRunTask(2)});
        store.SetStopped(false);
    }

    std::vector<LinkRecord> TakeAll()
    {
        std::vector<LinkRecord> links;
        for (LinkRecord link = store.GetNextLink(); link.taskId > 0; link = store.GetNextLink())
            links.push_back(link);
        return links;
    }

    TempDir dir;
    // dir is declared first, so it exists when base is built from it; counters come before store
    // for the same reason.
    std::filesystem::path base = dir / "Pause";
    RunCounters counters;
    LinkStore store{counters};
};
} // namespace

TEST_F(PauseStateTest, SavedFilesFollowTheLayoutsByteForByte)
{
    // Ten links alternate between tasks 2 and 1 (1 + i % 2), and the last has 300 bytes of form
    // data.
    for (int i = 0; i < 10; ++i)
    {
        LinkRecord link = Link("http://h/" + std::to_string(i) + ".html", 1 + i % 2);
        link.text = "link " + std::to_string(i);
        if (i == 9)
            link.postData = std::string(300, 'p');
        ASSERT_EQ(store.AddLink(link), 1);
    }
    // Seven are served, leaving 7, 8 and 9 queued, while all ten stay visited.
    for (int i = 0; i < 7; ++i)
        ASSERT_GT(store.GetNextLink().taskId, 0);

    ASSERT_EQ(store.SavePauseState(base), 1);
    const std::string visited = ReadFileBytes(dir / "Pause.m01");
    const std::string queue = ReadFileBytes(dir / "Pause.m02");
    // 10 digests of 16 bytes make 160; 4 + 3 × 844 make 2536.
    ASSERT_EQ(visited.size(), 160u);
    ASSERT_EQ(queue.size(), 2536u);

    // Digests follow the order in which the links were added, whether served or not.
    std::string expectedVisited;
    for (int i = 0; i < 10; ++i)
        expectedVisited +=
            DigestBytes("http://h/" + std::to_string(i) + ".html" + (i == 9 ? std::string(300, 'p') : ""));
    EXPECT_EQ(visited, expectedVisited);
    // Text is saved, classHint is 0 because AddLink cleared it, and link 9's 300 bytes of form
    // data keep 255.
    const std::string expectedQueue = LittleEndian(3) + Entry(2, 0, 1, "link 7", "http://h/7.html", "", "http://h/") +
                                      Entry(1, 0, 1, "link 8", "http://h/8.html", "", "http://h/") +
                                      Entry(2, 0, 1, "link 9", "http://h/9.html", std::string(255, 'p'), "http://h/");
    // The .m03 record checked next is an eight-byte header, then the entry index 2 (the third
    // entry), then url, form data and referrer, each as a length and its bytes: 15, 300 and 9.
    EXPECT_EQ(queue, expectedQueue);
    // Beside them, ours: the whole fields of the third queued link, whose form data the queue file cuts.
    EXPECT_EQ(ReadFileBytes(dir / "Pause.m03"), std::string("FRL0100\0", 8) + LittleEndian(2) + LittleEndian(15) +
                                                    "http://h/9.html" + LittleEndian(300) + std::string(300, 'p') +
                                                    LittleEndian(9) + "http://h/");
    // The folder holds exactly the three files after the save.
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"Pause.m01", "Pause.m02", "Pause.m03"}));
}

TEST_F(PauseStateTest, ResumingRestoresTheOrderAndTheVisitedLinks)
{
    // The starting address is served before the save, so it is saved as visited but not queued.
    LinkRecord start = Link("http://h/", 1, 0);
    ASSERT_EQ(store.AddLink(start), 1);
    ASSERT_EQ(store.GetNextLink().url, "http://h/");
    for (const char* url : {"http://h/p1.html", "http://h/p2.html", "http://h/g1.jpg"})
    {
        LinkRecord link = Link(url);
        ASSERT_EQ(store.AddLink(link), 1);
    }
    ASSERT_EQ(store.SavePauseState(base), 1);

    RunCounters resumedCounters;
    LinkStore resumed(resumedCounters);
    // The new run has only task 1, and every saved link belongs to it.
    resumed.SetRunTasks({MakeRunTask(1)});
    resumed.SetStopped(false);
    RecordingPauseLoad progress;
    ASSERT_EQ(resumed.LoadPauseState(base, progress), PauseLoadResult::Loaded);
    EXPECT_EQ(progress.Caption(), "Loading paused links...");
    EXPECT_EQ(progress.Total(), 3);
    EXPECT_EQ(progress.queued, 3);
    EXPECT_EQ(progress.refused, 0);
    EXPECT_EQ(resumed.QueuedCount(), 3);
    EXPECT_EQ(resumedCounters.pagesQueued, 2);
    EXPECT_EQ(resumedCounters.picturesQueued, 1);

    // The starting address is refused as visited; restored links keep the saved order, pictures included.
    LinkRecord startAgain = Link("http://h/", 1, 0);
    EXPECT_EQ(resumed.AddLink(startAgain), 0);
    std::vector<std::string> order;
    for (LinkRecord link = resumed.GetNextLink(); link.taskId > 0; link = resumed.GetNextLink())
        order.push_back(link.url);
    EXPECT_EQ(order, (std::vector<std::string>{"http://h/g1.jpg", "http://h/p1.html", "http://h/p2.html"}));
    // Serving the restored links takes them off the counters they were restored into.
    EXPECT_EQ(resumedCounters.pagesQueued, 0);
    EXPECT_EQ(resumedCounters.picturesQueued, 0);
}

// The queue file keeps 255 bytes of an address; the file beside it brings back the whole one.
TEST_F(PauseStateTest, LongAddressesComeBackWhole)
{
    // Both are longer than the 255 bytes a queue-file field keeps: 9 + 600 + 5 = 614 and 15 + 300
    // = 315.
    const std::string longUrl = "http://h/" + std::string(600, 'p') + ".html";
    const std::string longQuery = "http://h/a.jpg?" + std::string(300, 'q');
    // Found on pages, so that the load judges them by the scope rules again.
    LinkRecord page = Link(longUrl);
    LinkRecord picture = Link(longQuery);
    picture.referrer = longUrl;
    LinkRecord plain = Link("http://h/short.html");
    for (LinkRecord* link : {&page, &picture, &plain})
        ASSERT_EQ(store.AddLink(*link), 1);
    ASSERT_EQ(store.SavePauseState(base), 1);
    // The queue file keeps its layout: the cut addresses stay in their fields.
    EXPECT_EQ(ReadFileBytes(dir / "Pause.m02").size(), 4u + 3u * kPauseEntrySize);

    RunCounters resumedCounters;
    LinkStore resumed(resumedCounters);
    resumed.SetRunTasks({MakeRunTask(1)});
    resumed.SetStopped(false);
    RecordingPauseLoad progress;
    ASSERT_EQ(resumed.LoadPauseState(base, progress), PauseLoadResult::Loaded);
    std::vector<std::pair<std::string, std::string>> restored;
    for (LinkRecord link = resumed.GetNextLink(); link.taskId > 0; link = resumed.GetNextLink())
        restored.emplace_back(link.url, link.referrer);
    // The picture comes first, then the pages in order, each with its whole url and referrer.
    EXPECT_EQ(restored, (std::vector<std::pair<std::string, std::string>>{
                            {longQuery, longUrl}, {longUrl, "http://h/"}, {"http://h/short.html", "http://h/"}}));

    // Records of another queue (here: a queue file without its long fields) are passed over.
    const std::string longFields = ReadFileBytes(dir / "Pause.m03");
    plain = Link("http://h/other.html", 1, 0);
    ASSERT_EQ(store.ResetLinks(), 1);
    ASSERT_EQ(store.AddLink(plain), 1);
    ASSERT_EQ(store.SavePauseState(base), 1);
    // Puts the first save's long fields beside a queue of one short link; the load must not apply
    // them, so the entry comes back as other.html.
    WriteFileBytes(dir / "Pause.m03", longFields);
    LinkStore again(resumedCounters);
    again.SetRunTasks({MakeRunTask(1)});
    again.SetStopped(false);
    ASSERT_EQ(again.LoadPauseState(base, progress), PauseLoadResult::Loaded);
    EXPECT_EQ(again.GetNextLink().url, "http://h/other.html");
}

TEST_F(PauseStateTest, LoadChecksEveryLinkAgainstTheCurrentTasks)
{
    // Only seen.html's digest is visited. In the queue, task 3 is absent from the fixture's tasks
    // and a.zip has neither a page nor a picture extension; show.php carries classHint 2, and
    // start.jpg is a starting address with classHint 1.
    WriteFileBytes(dir / "Pause.m01", DigestBytes("http://h/seen.html"));
    WriteFileBytes(dir / "Pause.m02", LittleEndian(5) + Entry(1, 0, 1, "", "http://h/a.html", "", "http://h/") +
                                          Entry(3, 0, 1, "", "http://h/removed.html", "", "http://h/") +
                                          Entry(1, 2, 1, "pic", "http://h/show.php?id=1", "", "http://h/") +
                                          Entry(1, 0, 1, "", "http://h/a.zip", "", "http://h/") +
                                          Entry(1, 1, 0, "", "http://h/start.jpg", "", ""));
    RecordingPauseLoad progress;
    NotTakenRecorder observer;
    ASSERT_EQ(store.LoadPauseState(base, progress, &observer), PauseLoadResult::Loaded);
    EXPECT_EQ(progress.Total(), 5);
    EXPECT_EQ(progress.queued, 3);
    EXPECT_EQ(progress.refused, 2); // the link of the removed task 3 and the .zip
    // Each refused link is told with its reason and counted, as a link refused during the run is.
    EXPECT_EQ(observer.notTaken, (std::vector<std::string>{"http://h/removed.html scope: no such task in this run",
                                                           "http://h/a.zip kind: neither a page nor a picture by its "
                                                           "extension"}));
    EXPECT_EQ(counters.notTaken[static_cast<std::size_t>(NotTakenReason::Scope)], 1);
    EXPECT_EQ(counters.notTaken[static_cast<std::size_t>(NotTakenReason::Kind)], 1);
    // Restored entries add no digests; only the one read from .m01 is counted.
    EXPECT_EQ(store.VisitedCount(), 1u);
    EXPECT_EQ(counters.pagesQueued, 2);
    EXPECT_EQ(counters.picturesQueued, 1);

    const auto links = TakeAll();
    ASSERT_EQ(links.size(), 3u);
    // Restored entries are served in file order and keep their saved classHint and text.
    EXPECT_EQ(links[0].url, "http://h/a.html");
    EXPECT_EQ(links[1].url, "http://h/show.php?id=1");
    EXPECT_EQ(links[1].classHint, 2);
    EXPECT_EQ(links[1].text, "pic");
    EXPECT_EQ(links[2].classHint, 1);
    EXPECT_EQ(counters.pagesQueued, 0);
    EXPECT_EQ(counters.picturesQueued, 0);
}

TEST_F(PauseStateTest, TruncatedFilesLoadTheirWholeRecords)
{
    const std::string entries =
        Entry(1, 0, 1, "", "http://h/1.html", "", "http://h/") + Entry(1, 0, 1, "", "http://h/2.html", "", "http://h/");
    // Two whole digests plus 9 stray bytes, too few to make a third, which are dropped.
    WriteFileBytes(dir / "Pause.m01", DigestBytes("a") + DigestBytes("b") + std::string(9, 'x'));
    // The count says 3, but only two whole 844-byte entries follow; the 500 trailing bytes do not
    // make one.
    WriteFileBytes(dir / "Pause.m02", LittleEndian(3) + entries + entries.substr(0, 500));
    RecordingPauseLoad progress;
    ASSERT_EQ(store.LoadPauseState(base, progress), PauseLoadResult::Loaded);
    EXPECT_EQ(store.VisitedCount(), 2u);
    EXPECT_EQ(progress.queued, 2);
    EXPECT_EQ(store.QueuedCount(), 2);
}

TEST_F(PauseStateTest, CancelStopsTheLoad)
{
    std::string entries;
    for (int i = 0; i < 5; ++i)
        entries += Entry(1, 0, 1, "", "http://h/" + std::to_string(i) + ".html", "", "http://h/");
    WriteFileBytes(dir / "Pause.m01", "");
    WriteFileBytes(dir / "Pause.m02", LittleEndian(5) + entries);
    RecordingPauseLoad progress;
    progress.cancelAfter = 2;
    // The load reports Cancelled after two entries, and the two already loaded stay queued.
    EXPECT_EQ(store.LoadPauseState(base, progress), PauseLoadResult::Cancelled);
    EXPECT_EQ(progress.lastDone, 2);
    EXPECT_EQ(store.QueuedCount(), 2);
}

TEST_F(PauseStateTest, MissingFilesAreReportedAndLeaveTheStoreEmpty)
{
    LinkRecord earlier = Link("http://h/earlier.html");
    ASSERT_EQ(store.AddLink(earlier), 1);
    RecordingPauseLoad progress;
    std::string problem;
    // The failed load still drops the link that was queued before it, and problem names the
    // missing file.
    EXPECT_EQ(store.LoadPauseState(base, progress, nullptr, &problem), PauseLoadResult::OpenFailed);
    EXPECT_EQ(problem, "Pause.m01 is damaged: it is missing");
    EXPECT_EQ(store.QueuedCount(), 0);

    // With only .m01 present the load still fails.
    WriteFileBytes(dir / "Pause.m01", DigestBytes("a"));
    EXPECT_EQ(store.LoadPauseState(base, progress, nullptr, &problem), PauseLoadResult::OpenFailed);
    EXPECT_EQ(problem, "Pause.m02 is damaged: it is missing");
    EXPECT_EQ(store.VisitedCount(), 0u) << "digests without their queue would refuse the waiting links";
}

// Only regular files are read: a FIFO in a file's place would block the open, a symbolic link would be
// followed to a file that is not ours.
TEST_F(PauseStateTest, FilesThatAreNotRegularAreDamagedAndNothingIsLoaded)
{
    // An address over 255 bytes makes the save write Pause.m03 too, so all three files exist to be
    // replaced.
    LinkRecord link = Link("http://h/" + std::string(300, 'x') + ".html");
    ASSERT_EQ(store.AddLink(link), 1);
    ASSERT_EQ(store.SavePauseState(base), 1);
    for (const char* extension : {".m01", ".m02", ".m03"})
    {
        for (const bool fifo : {true, false})
        {
            SCOPED_TRACE(std::string(extension) + (fifo ? " FIFO" : " symbolic link"));
            const std::filesystem::path file = dir / (std::string("Pause") + extension);
            const std::filesystem::path kept = dir / "kept";
            // The saved file is moved aside and put back after each round, so every round starts
            // from the whole save.
            std::filesystem::rename(file, kept);
            if (fifo)
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            else
                std::filesystem::create_symlink(kept, file);

            RunCounters loadCounters;
            // A fresh store for each round, so nothing loaded in an earlier round is counted.
            LinkStore loaded(loadCounters);
            loaded.SetRunTasks({MakeRunTask(1)});
            loaded.SetStopped(false);
            RecordingPauseLoad progress;
            std::string problem;
            EXPECT_EQ(loaded.LoadPauseState(base, progress, nullptr, &problem), PauseLoadResult::OpenFailed);
            EXPECT_EQ(problem, "Pause" + std::string(extension) +
                                   " is damaged: " + (fifo ? "it is not a regular file" : "it is a symbolic link"));
            EXPECT_EQ(loaded.VisitedCount(), 0u);
            EXPECT_EQ(loaded.QueuedCount(), 0);

            std::filesystem::remove(file);
            std::filesystem::rename(kept, file);
        }
    }
}

TEST_F(PauseStateTest, FailedSaveLeavesTheEarlierPairWhole)
{
    // Earlier files whose contents must survive every failed save.
    WriteFileBytes(dir / "Pause.m01", "old visited");
    WriteFileBytes(dir / "Pause.m02", "old queue");
    for (int i = 0; i < 200; ++i)
    {
        LinkRecord link = Link("http://h/" + std::to_string(i) + ".html");
        ASSERT_EQ(store.AddLink(link), 1);
    }
    // Counts the writes one save of these 200 links makes, in a scratch folder so that dir is
    // untouched.
    CountWrites writes;
    {
        TempDir scratch;
        ASSERT_EQ(store.SavePauseState(scratch / "Pause", &writes), 1);
    }
    ASSERT_GE(writes.count, 2u);
    // Fails the first, second and each later write in turn: every save reports 0, the old pair is
    // unchanged and no other file is left in dir.
    for (std::size_t failing = 1; failing <= writes.count; ++failing)
    {
        FailNthWrite faults(failing);
        EXPECT_EQ(store.SavePauseState(base, &faults), 0) << failing;
        EXPECT_EQ(ReadFileBytes(dir / "Pause.m01"), "old visited") << failing;
        EXPECT_EQ(ReadFileBytes(dir / "Pause.m02"), "old queue") << failing;
        EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"Pause.m01", "Pause.m02"}));
    }
    // With 0 the save succeeds and replaces the pair: 4 + 200 × 844 = 168804 bytes.
    FailNthWrite none(0);
    ASSERT_EQ(store.SavePauseState(base, &none), 1);
    EXPECT_EQ(ReadFileBytes(dir / "Pause.m02").size(), 4u + 200u * kPauseEntrySize);
}
