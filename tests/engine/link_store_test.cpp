/*
 * Exercises LinkStore, the shared queue of crawl links, through its public calls. AddLink and
 * OfferLink judge a record by its digest, scope and extension. GetNextLink hands links out,
 * pictures newest first and then pages in order of arrival, and returns taskId -2 when it serves
 * nothing; RequeueLink, ResetLinks and SetStopped change what waits. The store keeps pagesQueued
 * and picturesQueued in the RunCounters it is built on. A newly built store starts stopped, and a
 * served link stays in hand until ReleaseLink, which IsDry and CrawlDry take into account.
 */
#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/link_store.h"
#include "tests/support/run_task_maker.h"

using namespace fotorake;

namespace
{
LinkRecord Link(std::string url, std::string postData = "", std::int32_t level = 1, std::int32_t taskId = 1)
{
    LinkRecord link;
    link.url = std::move(url);
    link.postData = std::move(postData);
    link.referrer = "http://h/";
    link.taskId = taskId;
    link.level = level;
    return link;
}

class LinkStoreTest : public ::testing::Test
{
protected:
    LinkStoreTest()
    {
        // Tasks 1 and 2 use MakeRunTask's defaults. SetStopped(false) is needed because a newly
        // built store refuses every link.
        store.SetRunTasks({MakeRunTask(1), MakeRunTask(2)});
        store.SetStopped(false);
    }

    std::int32_t Add(std::string url, std::string postData = "", std::int32_t level = 1)
    {
        LinkRecord link = Link(std::move(url), std::move(postData), level);
        // Returns 1 when the link is queued and 0 when it is refused; AddLink may rewrite the
        // record, so a local copy is passed.
        return store.AddLink(link);
    }

    std::vector<std::string> TakeAll()
    {
        std::vector<std::string> urls;
        // Stops at the first record whose taskId is 0 or below, which means nothing was served;
        // none of the links are released, so they stay in hand.
        for (LinkRecord link = store.GetNextLink(); link.taskId > 0; link = store.GetNextLink())
            urls.push_back(link.url);
        return urls;
    }

    void ExpectQueued(std::int32_t pages, std::int32_t pictures)
    {
        EXPECT_EQ(counters.pagesQueued, pages);
        EXPECT_EQ(counters.picturesQueued, pictures);
        // QueuedCount must equal the sum of both counters, so a counter left behind when a link is
        // served shows up here.
        EXPECT_EQ(store.QueuedCount(), pages + pictures);
    }

    // Declared before store, so it is constructed first; the store is built on it and the tests
    // read the same object.
    RunCounters counters;
    LinkStore store{counters};
};
} // namespace

TEST_F(LinkStoreTest, ServesPicturesNewestFirstThenPagesInOrder)
{
    for (const char* url :
         {"http://h/p1.html", "http://h/p2.html", "http://h/p3.html", "http://h/g1.jpg", "http://h/g2.jpg"})
        EXPECT_EQ(Add(url), 1) << url;
    ExpectQueued(3, 2);
    // g2 was added after g1 and is served first; the pages keep their order of arrival.
    EXPECT_EQ(TakeAll(), (std::vector<std::string>{"http://h/g2.jpg", "http://h/g1.jpg", "http://h/p1.html",
                                                   "http://h/p2.html", "http://h/p3.html"}));
    ExpectQueued(0, 0);
    EXPECT_EQ(store.GetNextLink().taskId, -2);
}

TEST_F(LinkStoreTest, OneLinkPerUrlAndFormData)
{
    struct Case
    {
        std::string first, firstPost, second, secondPost;
        bool secondAccepted;
    };
    // In each row the first link is always taken, and the second shows whether it counts as the
    // same link. The fragment is cut before hashing and form data counts; a bare "?" or a change
    // of case in the path makes a new link.
    const Case cases[] = {
        {"http://a/x.html#top", "", "http://a/x.html#bottom", "", false},
        {"http://a/x.html", "a=1", "http://a/x.html", "a=2", true},
        {"http://a/x.html", "a=1", "http://a/x.html", "a=1", false},
        {"http://a/x.html", "", "http://a/x.html?", "", true},
        {"http://a/x.html", "a=1", "http://a/x.htmla=1", "", false}, // the digest joins url and form data
        {"http://a/X.html", "", "http://a/x.html", "", true},
    };
    for (const Case& c : cases)
    {
        // Clears the visited digests, so one row's links cannot make the next row's first link a
        // duplicate.
        ASSERT_EQ(store.ResetLinks(), 1);
        EXPECT_EQ(Add(c.first, c.firstPost), 1) << c.first;
        EXPECT_EQ(Add(c.second, c.secondPost), c.secondAccepted ? 1 : 0) << c.second << " " << c.secondPost;
    }
}

TEST_F(LinkStoreTest, DuplicateIgnoresTextReferrerTaskAndLevelAndOutlivesBeingServed)
{
    EXPECT_EQ(Add("http://h/a.html"), 1);
    ASSERT_EQ(store.GetNextLink().url, "http://h/a.html");
    // Text, referrer, task 2 and level 3 all differ from the served link, yet the add is refused.
    // The digest outlives serving and covers only url and form data, so a single digest exists.
    LinkRecord again = Link("http://h/a.html", "", 3, 2);
    again.text = "other text";
    again.referrer = "http://h/other.html";
    EXPECT_EQ(store.AddLink(again), 0);
    EXPECT_EQ(store.VisitedCount(), 1u);
}

TEST_F(LinkStoreTest, AddLinkNormalisesTheCallersRecord)
{
    LinkRecord link = Link("http://h/x.html#part");
    link.classHint = 2;
    // AddLink takes the record by reference: the fragment is cut from link.url, and the caller's
    // classHint is reset to 0.
    EXPECT_EQ(store.AddLink(link), 1);
    EXPECT_EQ(link.url, "http://h/x.html");
    EXPECT_EQ(link.classHint, 0);

    LinkRecord fragment = Link("#top");
    // Nothing is left once the fragment is cut, so the link is refused.
    EXPECT_EQ(store.AddLink(fragment), 0);

    // An empty URL becomes "http://" and the scope check decides: a starting address is always taken,
    // a found link only where its location is not compared.
    LinkRecord empty = Link("", "", 0);
    EXPECT_EQ(store.AddLink(empty), 1);
    EXPECT_EQ(empty.url, "http://");
    RunTaskRecord sameSite = MakeRunTask(2);
    sameSite.options.pageScope = kScopeSite;
    // Only task 2 gets the site scope for pages; task 1 keeps MakeRunTask's default.
    store.SetRunTasks({MakeRunTask(1), sameSite});
    LinkRecord emptyFound = Link("", "x=1", 1);
    emptyFound.taskId = 2;
    EXPECT_EQ(store.AddLink(emptyFound), 0);
    emptyFound.taskId = 1;
    EXPECT_EQ(store.AddLink(emptyFound), 1);
}

TEST_F(LinkStoreTest, BadInputIsDecidedByTheScopeRules)
{
    // Task 1 follows links anywhere without splitting them; task 2 only within the referrer's site,
    // which needs both URLs to split.
    RunTaskRecord sameSite = MakeRunTask(2);
    sameSite.options.pageScope = kScopeSite;
    sameSite.options.pictureScope = kScopeSite;
    store.SetRunTasks({MakeRunTask(1), sameSite});
    struct Case
    {
        std::string url;
        std::int32_t anywhere;
        std::int32_t sameSite;
    };
    const Case cases[] = {
        // Addresses are carried up to 8192 bytes, whatever scope they are judged by.
        {"http://h/" + std::string(300, 'a') + ".html", 1, 1},
        {"http://h/x.jpg?" + std::string(8177, 'q'), 1, 1},
        {"http://h/x.jpg?" + std::string(8178, 'q'), 0, 0},
        {"", 1, 0},
        {"no-scheme/page.html", 1, 0},
        {"mailto:a@b", 1, 0},
        // Control bytes are sent encoded, as browsers send them; a host a browser refuses splits nowhere.
        {"http://h/a\x01"
         "b.html",
         1, 1},
        {"http://h/a\x7F"
         "b.jpg",
         1, 1},
        {"http://h h/a.html", 1, 0},
        {"http://h/\xC3\xA9t\xC3\xA9.jpg", 1, 1},
        {"http://h/\xFF\xFE.jpg", 1, 1},
        {"http://h/a.zip", 0, 0},
    };
    for (const Case& c : cases)
    {
        for (const std::int32_t taskId : {1, 2})
        {
            // The reset before each offer makes task 2's copy of a URL be judged by its scope
            // rather than refused as a duplicate of task 1's copy.
            ASSERT_EQ(store.ResetLinks(), 1);
            LinkRecord link = Link(c.url);
            link.taskId = taskId;
            EXPECT_EQ(store.AddLink(link), taskId == 1 ? c.anywhere : c.sameSite) << c.url << " task " << taskId;
        }
    }
}

TEST_F(LinkStoreTest, StoppedStoreRefusesAndServesNothing)
{
    EXPECT_EQ(Add("http://h/a.html"), 1);
    store.SetStopped(true);
    EXPECT_EQ(Add("http://h/b.jpg"), 0);
    ExpectQueued(1, 0);
    // While stopped, nothing is served, yet the queued page stays and is served after
    // SetStopped(false).
    EXPECT_EQ(store.GetNextLink().taskId, -2);
    EXPECT_EQ(store.QueuedCount(), 1);
    store.SetStopped(false);
    EXPECT_EQ(store.GetNextLink().url, "http://h/a.html");

    RunCounters fresh;
    LinkStore created(fresh);
    EXPECT_TRUE(created.IsStopped());
}

TEST_F(LinkStoreTest, RequeuedLinksJoinTheBackByExtension)
{
    ASSERT_EQ(Add("http://h/p1.html"), 1);
    ASSERT_EQ(Add("http://h/g1.jpg"), 1);
    const LinkRecord picture = store.GetNextLink();
    ASSERT_EQ(picture.url, "http://h/g1.jpg");

    // RequeueLink reports 1 for the .zip, yet the counters stay at one page and TakeAll never sees
    // it.
    EXPECT_EQ(store.RequeueLink(Link("http://h/a.zip")), 1);
    ExpectQueued(1, 0);
    // The picture taken first goes back behind the waiting page, so p1 is now served before it.
    EXPECT_EQ(store.RequeueLink(picture), 1);
    ExpectQueued(1, 1);
    EXPECT_EQ(TakeAll(), (std::vector<std::string>{"http://h/p1.html", "http://h/g1.jpg"}));
    ExpectQueued(0, 0);
}

TEST_F(LinkStoreTest, ResetForgetsQueueAndVisitedButNotTheRunCounters)
{
    ASSERT_EQ(Add("http://h/a.html"), 1);
    ASSERT_EQ(Add("http://h/b.jpg"), 1);
    // Queue and visited digests are emptied, but pagesQueued still reads 1 because the reset
    // leaves the counters alone; a.html is accepted again.
    EXPECT_EQ(store.ResetLinks(), 1);
    EXPECT_EQ(store.QueuedCount(), 0);
    EXPECT_EQ(store.VisitedCount(), 0u);
    EXPECT_EQ(store.GetNextLink().taskId, -2);
    EXPECT_EQ(counters.pagesQueued, 1);
    EXPECT_EQ(Add("http://h/a.html"), 1);
}

TEST_F(LinkStoreTest, CountersFollowTheClassALinkWasQueuedAs)
{
    // A starting address is queued as a page whatever its extension; handing it out must take it from
    // the page count, not from the picture count its extension suggests.
    ASSERT_EQ(Add("http://h/start.jpg", "", 0), 1);
    ExpectQueued(1, 0);
    EXPECT_EQ(store.GetNextLink().url, "http://h/start.jpg");
    ExpectQueued(0, 0);
}

TEST_F(LinkStoreTest, ReplacingTheTaskTableDropsTheCachedTask)
{
    RunTaskRecord thisPageOnly = MakeRunTask(1);
    thisPageOnly.options.levels = 0;
    store.SetRunTasks({thisPageOnly});
    // With levels 0 the task takes no found link at level 1. After the table is replaced, the same
    // add passes only if the store looks up the new task rather than keeping the old one.
    EXPECT_EQ(Add("http://h/a.html"), 0);
    store.SetRunTasks({MakeRunTask(1)});
    EXPECT_EQ(Add("http://h/a.html"), 1);
    ASSERT_NE(store.FindRunTask(1), nullptr);
    // -1 is the levels value MakeRunTask sets; an id missing from the table gives nullptr.
    EXPECT_EQ(store.FindRunTask(1)->options.levels, -1);
    EXPECT_EQ(store.FindRunTask(3), nullptr);
}

TEST_F(LinkStoreTest, ConcurrentAddAndTakeLoseNothingAndServeNothingTwice)
{
    constexpr int kThreads = 8;
    constexpr int kLinks = 100'000;
    // Every third URL is a picture, so pictures and pages are added and served at the same time.
    auto urlOf = [](int i) { return "http://h/" + std::to_string(i) + (i % 3 == 0 ? ".jpg" : ".html"); };
    std::vector<std::vector<std::string>> taken(kThreads);
    // Per-thread counts and lists, so the store is the only object the threads share.
    std::vector<int> accepted(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                // Thread t takes each i with i % 8 == t and also offers i + 1, which the next
                // thread offers as its own i. Link 5 comes from threads 5 and 4, and link 0 from
                // thread 0 and from thread 7 at i = 99999.
                for (int i = t; i < kLinks; i += kThreads)
                {
                    // Every link is offered twice, by two threads, and accepted once.
                    for (const int offered : {i, (i + 1) % kLinks})
                    {
                        LinkRecord link = Link(urlOf(offered));
                        accepted[t] += store.AddLink(link);
                    }
                    if (LinkRecord next = store.GetNextLink(); next.taskId > 0)
                        taken[t].push_back(next.url);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    // Links not taken inside the loops are drained here, then all of them must be 100000 distinct
    // URLs, each accepted and visited once.
    std::vector<std::string> all = TakeAll();
    for (const auto& part : taken)
        all.insert(all.end(), part.begin(), part.end());
    std::int64_t acceptedTotal = 0;
    for (const int count : accepted)
        acceptedTotal += count;
    EXPECT_EQ(acceptedTotal, kLinks);
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kLinks));
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), static_cast<std::size_t>(kLinks));
    EXPECT_EQ(store.VisitedCount(), static_cast<std::size_t>(kLinks));
    ExpectQueued(0, 0);
}

// The crawl is dry only when no link waits and none is in a taker's hands: a link being processed
// can still bring more, and a link put back keeps the crawl going.
TEST_F(LinkStoreTest, KnowsExactlyWhenTheCrawlIsDryAndWhenLinksWait)
{
    // Pairs IsDry with the CrawlDry event, so each check also shows that the two agree.
    const auto state = [&] { return std::pair{store.IsDry(), store.CrawlDry().IsSet()}; };
    const auto dry = std::pair{true, true};
    const auto busy = std::pair{false, false};
    EXPECT_EQ(state(), dry);
    EXPECT_FALSE(store.LinksWaiting().IsSet());

    ASSERT_EQ(Add("http://h/a.html"), 1);
    EXPECT_EQ(state(), busy);
    EXPECT_TRUE(store.LinksWaiting().IsSet());

    (void)store.GetNextLink();
    EXPECT_EQ(state(), busy) << "the link is in hand";
    EXPECT_FALSE(store.LinksWaiting().IsSet());
    ASSERT_EQ(Add("http://h/b.html"), 1);
    // b.html was added while a.html was in hand, so the crawl stays busy after the release.
    store.ReleaseLink();
    EXPECT_EQ(state(), busy) << "the link in hand brought another";
    EXPECT_TRUE(store.LinksWaiting().IsSet());

    const LinkRecord second = store.GetNextLink();
    // The link goes back before its release; the release then leaves one link waiting.
    EXPECT_EQ(store.RequeueLink(second), 1);
    store.ReleaseLink();
    EXPECT_EQ(state(), busy) << "the link was put back";

    (void)store.GetNextLink();
    // The last link is released and nothing waits: both report dry, and LinksWaiting is cleared.
    store.ReleaseLink();
    EXPECT_EQ(state(), dry);
    EXPECT_FALSE(store.LinksWaiting().IsSet());

    ASSERT_EQ(Add("http://h/c.html"), 1);
    (void)store.GetNextLink();
    // c.html is still in hand at the reset, and no ReleaseLink follows.
    store.ResetLinks();
    EXPECT_EQ(state(), dry) << "a reset forgets the links in hand";
}

// A link the store does not queue says why; a stopped store refuses without a reason, as the link is not
// judged at all.
TEST_F(LinkStoreTest, OfferSaysWhyALinkIsNotQueued)
{
    // OfferLink returns a LinkOffer whose queued flag and optional reason tell the outcome.
    const auto offer = [this](std::string url)
    {
        LinkRecord link = Link(std::move(url));
        return store.OfferLink(link);
    };
    EXPECT_TRUE(offer("http://h/a.webp").queued);
    // A lone fragment is refused as a Duplicate, the .svg and .zip as Kind, and the ftp address as
    // Scope under the default tasks.
    const std::pair<std::string, NotTakenReason> refusals[] = {
        {"http://h/a.webp", NotTakenReason::Duplicate}, {"#top", NotTakenReason::Duplicate},
        {"http://h/logo.svg", NotTakenReason::Kind},    {"http://h/a.zip", NotTakenReason::Kind},
        {"ftp://h/a.html", NotTakenReason::Scope},
    };
    for (const auto& [url, reason] : refusals)
    {
        const LinkOffer refused = offer(url);
        EXPECT_FALSE(refused.queued) << url;
        EXPECT_EQ(refused.reason, reason) << url;
    }
    store.SetStopped(true);
    EXPECT_EQ(offer("http://h/b.jpg").reason, std::nullopt);
}
