/*
 * Tests of the hold a LinkStore puts on preview links when a task has originalsOnly set. After
 * NotePreviewPairs tells the store that a preview address belongs to an original, an offered
 * preview is held instead of queued while its original is queued or not yet seen, and
 * SettleOriginal decides its fate: dropped when the original was stored, put back in the queue
 * unchanged when it failed. The fixture's Start sets the tasks, clears the stop flag and notes the
 * one pair, in that order, before any offer. Further tests cover keeping held previews across a
 * pause file ending in ".m04", and PreviewHold's text form read on its own, where a damaged line
 * loses only itself.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/link_store.h"
#include "engine/preview_hold.h"
#include "tests/support/progress_doubles.h"
#include "tests/support/run_task_maker.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
// The one preview and original pair that Start notes for every fixture test.
constexpr const char* kPreview = "http://h/small/1.jpg";
constexpr const char* kOriginal = "http://h/big/1.jpg";

// The text holds a tab so tests can see what survives the hold and the pause file; taskId 1
// matches the task from MakeRunTask(1).
LinkRecord Link(std::string url, std::string referrer = "http://h/gallery.html", std::int32_t level = 1)
{
    LinkRecord link;
    link.url = std::move(url);
    link.referrer = std::move(referrer);
    link.text = "a\tpicture";
    link.taskId = 1;
    link.level = level;
    return link;
}

RunTaskRecord OriginalsTask(bool originalsOnly)
{
    RunTaskRecord task = MakeRunTask(1);
    task.options.originalsOnly = originalsOnly ? 1 : 0;
    return task;
}

// A link store of one task, as a run that read a gallery page showing kPreview inside a link to
// kOriginal would have it.
class PreviewHoldTest : public ::testing::Test
{
protected:
    // Tasks and the stop flag are set before the pair is noted and before any link is offered.
    void Start(LinkStore& links, bool originalsOnly = true)
    {
        links.SetRunTasks({OriginalsTask(originalsOnly)});
        links.SetStopped(false);
        const AddressPair pair{kPreview, kOriginal};
        links.NotePreviewPairs(1, {&pair, 1});
    }

    // The returned LinkOffer says through queued, held and reason how the store dealt with the
    // link.
    LinkOffer Offer(LinkStore& links, std::string url, std::string referrer = "http://h/gallery.html",
                    std::int32_t level = 1)
    {
        LinkRecord link = Link(std::move(url), std::move(referrer), level);
        return links.OfferLink(link);
    }

    // GetNextLink signals an empty queue with a taskId of 0 or less, which ends the loop.
    static std::vector<LinkRecord> TakeAll(LinkStore& links)
    {
        std::vector<LinkRecord> taken;
        for (LinkRecord link = links.GetNextLink(); link.taskId > 0; link = links.GetNextLink())
            taken.push_back(link);
        return taken;
    }

    // Takes the original from the queue, as a worker does, and ends it.
    std::vector<std::string> FetchOriginal(LinkStore& links, bool stored)
    {
        // Settling comes before ReleaseLink, as a worker ends a fetch; the returned list holds the
        // URLs of held previews dropped because the original was stored.
        const LinkRecord taken = links.GetNextLink();
        EXPECT_EQ(taken.url, kOriginal);
        std::vector<std::string> dropped = links.SettleOriginal(taken.url, taken.taskId, stored);
        links.ReleaseLink();
        return dropped;
    }

    // Declared before store so it exists when store is built with a reference to it, members being
    // built in declaration order.
    RunCounters counters;
    LinkStore store{counters};
};
} // namespace

TEST_F(PreviewHoldTest, APreviewWaitsOnItsOriginalAndIsDroppedWhenTheOriginalIsStored)
{
    Start(store);
    EXPECT_TRUE(Offer(store, kOriginal).queued);
    const LinkOffer preview = Offer(store, kPreview);
    EXPECT_FALSE(preview.queued);
    EXPECT_TRUE(preview.held);
    EXPECT_FALSE(preview.reason.has_value());
    // Only the original counts as queued; the held preview is not in the queue.
    EXPECT_EQ(store.QueuedCount(), 1);
    // Linked plainly from another page, it is still a preview of that original.
    const LinkOffer again = Offer(store, kPreview, "http://h/other.html");
    EXPECT_FALSE(again.queued);
    EXPECT_EQ(again.reason, NotTakenReason::Duplicate);

    // Storing the original drops the held preview, and the store then has nothing left to hand
    // out.
    EXPECT_EQ(FetchOriginal(store, true), std::vector<std::string>{kPreview});
    EXPECT_TRUE(store.IsDry());
    EXPECT_EQ(store.QueuedCount(), 0);
    // Found once more after its original was stored: not taken, with its reason.
    EXPECT_EQ(Offer(store, kPreview, "http://h/third.html").reason, NotTakenReason::Duplicate);
}

TEST_F(PreviewHoldTest, APreviewFoundAfterItsOriginalWasStoredIsNotTaken)
{
    Start(store);
    ASSERT_TRUE(Offer(store, kOriginal).queued);
    // Nothing was held, so nothing is dropped; the later preview is refused with reason Preview
    // rather than Duplicate because this store has not seen it before.
    EXPECT_TRUE(FetchOriginal(store, true).empty());
    const LinkOffer preview = Offer(store, kPreview);
    EXPECT_FALSE(preview.queued);
    EXPECT_EQ(preview.reason, NotTakenReason::Preview);
    EXPECT_EQ(NotTakenReasonName(*preview.reason), "preview");
}

TEST_F(PreviewHoldTest, AFailedOriginalReleasesItsPreviewAsTheLinkItWas)
{
    Start(store);
    ASSERT_TRUE(Offer(store, kOriginal).queued);
    ASSERT_TRUE(Offer(store, kPreview, "http://h/gallery.html", 3).held);
    // A failed original drops nothing and puts its preview back with its referrer, level 3 and
    // text unchanged.
    EXPECT_TRUE(FetchOriginal(store, false).empty());
    const std::vector<LinkRecord> released = TakeAll(store);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].url, kPreview);
    EXPECT_EQ(released[0].referrer, "http://h/gallery.html");
    EXPECT_EQ(released[0].level, 3);
    EXPECT_EQ(released[0].text, "a\tpicture");
    EXPECT_EQ(counters.picturesQueued, 0);
}

TEST_F(PreviewHoldTest, AnOriginalTheTaskRefusesLeavesItsPreviewToBeTaken)
{
    RunTaskRecord task = OriginalsTask(true);
    // The "/big/" filter makes the task refuse the original, so its preview has nothing to wait on
    // and is queued.
    SetFilters(task, "", "", "", "/big/");
    store.SetRunTasks({task});
    store.SetStopped(false);
    const AddressPair pair{kPreview, kOriginal};
    store.NotePreviewPairs(1, {&pair, 1});
    EXPECT_EQ(Offer(store, kOriginal).reason, NotTakenReason::Filter);
    EXPECT_TRUE(Offer(store, kPreview).queued);
}

TEST_F(PreviewHoldTest, APreviewShownBeforeItsOriginalIsOfferedWaitsForIt)
{
    Start(store);
    ASSERT_TRUE(Offer(store, kPreview, "http://h/other.html").held);
    ASSERT_TRUE(Offer(store, kOriginal).queued);
    EXPECT_EQ(FetchOriginal(store, true), std::vector<std::string>{kPreview});
    EXPECT_TRUE(store.IsDry());
}

TEST_F(PreviewHoldTest, AnOriginalFoundBeforeItWasKnownAsOneLeavesItsPreviewToBeTaken)
{
    // The original is queued before the pair is known; the held preview is still handed out, and
    // ahead of the original, as the expected order shows.
    store.SetRunTasks({OriginalsTask(true)});
    store.SetStopped(false);
    ASSERT_TRUE(Offer(store, kOriginal, "http://h/plain.html").queued);
    const AddressPair pair{kPreview, kOriginal};
    store.NotePreviewPairs(1, {&pair, 1});
    ASSERT_TRUE(Offer(store, kPreview).held);
    EXPECT_EQ(Offer(store, kOriginal).reason, NotTakenReason::Duplicate);
    std::vector<std::string> taken;
    for (const LinkRecord& link : TakeAll(store))
        taken.push_back(link.url);
    EXPECT_EQ(taken, (std::vector<std::string>{kPreview, kOriginal}));
}

TEST_F(PreviewHoldTest, WithoutTheOptionPreviewsAreQueuedAsBefore)
{
    // With originalsOnly off, the pair changes nothing and both links are queued.
    Start(store, false);
    EXPECT_TRUE(Offer(store, kOriginal).queued);
    EXPECT_TRUE(Offer(store, kPreview).queued);
    EXPECT_EQ(store.QueuedCount(), 2);
}

TEST_F(PreviewHoldTest, HeldPreviewsAreFetchedWhenNothingIsLeftToSettleTheirOriginals)
{
    Start(store);
    ASSERT_TRUE(Offer(store, kOriginal).queued);
    ASSERT_TRUE(Offer(store, kPreview).held);
    ASSERT_EQ(store.GetNextLink().url, kOriginal);
    // The original left the worker's hands without an end being told, as a link dropped for its class.
    store.ReleaseLink();
    const std::vector<LinkRecord> left = TakeAll(store);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].url, kPreview);
}

TEST_F(PreviewHoldTest, HeldPreviewsSurviveAPauseAndFollowTheirOriginalAfterTheResume)
{
    TempDir dir;
    const std::filesystem::path base = dir / "Pause";
    Start(store);
    ASSERT_TRUE(Offer(store, kOriginal).queued);
    ASSERT_TRUE(Offer(store, kPreview, "http://h/gallery.html", 2).held);
    // The held preview goes to a file beside the base path, "Pause.m04".
    ASSERT_EQ(store.SavePauseState(base), 1);
    ASSERT_TRUE(std::filesystem::exists(dir / "Pause.m04"));

    // Each pass loads the same saved state into a new store, so both endings of the original are
    // tried from it.
    for (const bool stored : {false, true})
    {
        RunCounters resumedCounters;
        LinkStore resumed(resumedCounters);
        resumed.SetRunTasks({OriginalsTask(true)});
        resumed.SetStopped(false);
        RecordingPauseLoad progress;
        ASSERT_EQ(resumed.LoadPauseState(base, progress), PauseLoadResult::Loaded);
        EXPECT_EQ(resumed.QueuedCount(), 1);
        EXPECT_EQ(FetchOriginal(resumed, stored),
                  stored ? std::vector<std::string>{kPreview} : std::vector<std::string>{});
        const std::vector<LinkRecord> after = TakeAll(resumed);
        ASSERT_EQ(after.size(), stored ? 0u : 1u) << stored;
        if (!stored)
        {
            EXPECT_EQ(after[0].url, kPreview);
            EXPECT_EQ(after[0].level, 2);
        }
    }
}

TEST_F(PreviewHoldTest, APauseOfARunWithoutPreviewsLeavesNoFileOfThemBehind)
{
    TempDir dir;
    const std::filesystem::path base = dir / "Pause";
    // A stale preview file is written first; saving a run that noted no pairs must remove it.
    std::ofstream(dir / "Pause.m04") << "P\thttp://h/a.jpg\thttp://h/b.jpg\n";
    store.SetRunTasks({OriginalsTask(true)});
    store.SetStopped(false);
    ASSERT_TRUE(Offer(store, kOriginal).queued);
    ASSERT_EQ(store.SavePauseState(base), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "Pause.m04"));
}

TEST(PreviewHoldText, DamagedLinesCostOnlyThemselves)
{
    // PreviewHold used directly: s1 waits on pending b1 at level 4, while b2 is marked failed with
    // nothing held.
    PreviewHold hold;
    hold.NotePair("http://h/s1.jpg", "http://h/b1.jpg");
    hold.NotePair("http://h/s2.jpg", "http://h/b2.jpg");
    hold.SetState("http://h/b1.jpg", PreviewHold::Original::Pending);
    hold.SetState("http://h/b2.jpg", PreviewHold::Original::Failed);
    ASSERT_TRUE(hold.Hold(Link("http://h/s1.jpg", "http://h/g.html", 4), "http://h/b1.jpg"));
    const std::string saved = hold.Save();

    // Each line is broken in its own way: a non-numeric field where the final line has 1, an
    // unknown state letter, a single field, and no tabs at all.
    const std::string damage = "H\tx\t1\t0\thttp://h/b1.jpg\thttp://h/s9.jpg\t\t\n"
                               "O\tQ\thttp://h/b2.jpg\n"
                               "P\tonly-one-field\n"
                               "garbage without tabs\n";
    PreviewHold read;
    // The final line has no newline and too few fields, so it must add no held link.
    read.Load(damage + saved + "H\t1\t1\t0\thttp://h/b1.jpg\thttp://h/cut.jpg");
    ASSERT_NE(read.OriginalOf("http://h/s2.jpg"), nullptr);
    EXPECT_EQ(*read.OriginalOf("http://h/s2.jpg"), "http://h/b2.jpg");
    EXPECT_EQ(read.StateOf("http://h/b1.jpg"), PreviewHold::Original::Pending);
    EXPECT_EQ(read.StateOf("http://h/b2.jpg"), PreviewHold::Original::Failed);
    EXPECT_EQ(read.OriginalOf("only-one-field"), nullptr);
    // Settling b1 as failed returns the links held for it, here only s1 from the saved text.
    const std::vector<LinkRecord> held = read.Settle("http://h/b1.jpg", PreviewHold::Original::Failed);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].url, "http://h/s1.jpg");
    EXPECT_EQ(held[0].level, 4);
    EXPECT_EQ(held[0].text, "a picture"); // the tab of the link text could not be kept in its field
    // Nothing stays held once b1 has been settled.
    EXPECT_FALSE(read.HoldsLinks());
}
