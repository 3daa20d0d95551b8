/*
 * Measures the link queue and the visited set at a million entries: the heap and peak resident
 * memory the visited set alone holds, the time to add a million links and take them all back, and
 * the cost of one add-and-take once 1,000 or a million links are already accepted. Every store is
 * given one task and set running before links go in. Links come from FoundLink, all on one page at
 * level 1 and task 1. The queue is drained until GetNextLink hands back a link whose taskId is not
 * above zero.
 */
#include <malloc.h>
#include <string>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "engine/link_store.h"
#include "engine/visited_set.h"

using namespace fotorake;

namespace
{
constexpr std::int64_t kMillion = 1'000'000;

// Both scopes are anywhere and levels is -1, since the checks below expect every offered link to
// be accepted.
RunTaskRecord AnywhereTask()
{
    RunTaskRecord task;
    task.taskId = 1;
    task.options.levels = -1;
    task.options.pageScope = kScopeAnywhere;
    task.options.pictureScope = kScopeAnywhere;
    return task;
}

// A link as page analysis offers it: found on a page of the crawled site, every fourth one a picture.
LinkRecord FoundLink(std::int64_t n)
{
    LinkRecord link;
    link.url = "http://www.example.com/gallery/" + std::to_string(n) + (n % 4 == 0 ? ".jpg" : ".html");
    link.referrer = "http://www.example.com/gallery/";
    link.taskId = 1;
    link.level = 1;
    return link;
}

void PrepareStore(LinkStore& store)
{
    store.SetRunTasks({AnywhereTask()});
    store.SetStopped(false);
}

// The visited set and its index hold 16-byte digests only; measured on the set alone so that the
// queue's links do not count.
void BM_VisitedSetMemoryAtOneMillion(benchmark::State& state)
{
    for (auto _ : state)
    {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        // mallinfo2's uordblks (in-use arena bytes) plus hblkhd (mmapped bytes) gives the heap in
        // use, and the difference is what the set holds.
        const std::size_t heapBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
        VisitedSet visited;
        for (std::int64_t i = 0; i < kMillion; ++i)
            benchmark::DoNotOptimize(visited.Insert(Md5(std::to_string(i))));
        const std::size_t heapAfter = mallinfo2().uordblks + mallinfo2().hblkhd;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        state.counters["heldMB"] = static_cast<double>(heapAfter - heapBefore) / (1024.0 * 1024.0);
        // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes; it only grows
        // when the set raises the peak.
        state.counters["peakRssGrowthMB"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss) / 1024.0;
    }
}
BENCHMARK(BM_VisitedSetMemoryAtOneMillion)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AddOneMillionThenTakeThemAll(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RunCounters counters;
        LinkStore store(counters);
        PrepareStore(store);
        std::vector<LinkRecord> links;
        links.reserve(kMillion);
        for (std::int64_t i = 0; i < kMillion; ++i)
            links.push_back(FoundLink(i));
        state.ResumeTiming();

        const auto addStart = std::chrono::steady_clock::now();
        for (LinkRecord& link : links)
            benchmark::DoNotOptimize(store.AddLink(link));
        const auto takeStart = std::chrono::steady_clock::now();
        std::int64_t taken = 0;
        // The loop stops at the first link without a task id above zero; a count short of a
        // million means links were dropped.
        while (store.GetNextLink().taskId > 0)
            ++taken;
        const auto end = std::chrono::steady_clock::now();

        if (taken != kMillion)
            state.SkipWithError("links were lost");
        using Seconds = std::chrono::duration<double>;
        state.counters["addSeconds"] = Seconds(takeStart - addStart).count();
        state.counters["takeSeconds"] = Seconds(end - takeStart).count();
    }
}
BENCHMARK(BM_AddOneMillionThenTakeThemAll)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cost of one more link (added, then taken so the queue stays short) with `visited` links already
// accepted: the duplicate test must not grow with the crawl.
constexpr std::int64_t kMeasuredAdds = 20'000;

void BM_AddLinkWithVisited(benchmark::State& state)
{
    const std::int64_t visited = state.range(0);
    RunCounters counters;
    LinkStore store(counters);
    PrepareStore(store);
    for (std::int64_t i = 0; i < visited; ++i)
    {
        LinkRecord link = FoundLink(i);
        // Each warm-up link is taken right away, so the queue stays empty while the visited set
        // grows to visited entries.
        store.AddLink(link);
        (void)store.GetNextLink();
    }
    std::vector<LinkRecord> links;
    for (std::int64_t i = 0; i < kMeasuredAdds; ++i)
        links.push_back(FoundLink(visited + i));
    std::size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(store.AddLink(links[next++]));
        benchmark::DoNotOptimize(store.GetNextLink());
    }
    // VisitedCount must equal the warm-up plus 20,000 measured adds. Iterations(kMeasuredAdds)
    // runs the loop exactly that often, so links[next++] never passes the end of the vector.
    if (store.VisitedCount() != static_cast<std::size_t>(visited + kMeasuredAdds))
        state.SkipWithError("a link was refused");
}
BENCHMARK(BM_AddLinkWithVisited)
    ->Arg(1000)
    ->Arg(kMillion)
    ->Iterations(kMeasuredAdds)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
