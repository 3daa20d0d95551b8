/*
 * Benchmarks a list of a million generated pictures: sorting by each key in both directions,
 * paging overall and inside one task, selecting a task, appending and reselecting, name lookups
 * and a search. All benchmarks share one list that SharedList builds on first use, so each starts
 * from whatever sort and task the previous one left. Those that depend on order set the task, and
 * where it matters the sort key, before their loop. Fixed seeds make the records the same on every
 * run, so figures compare between runs.
 */
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "library/picture_search.h"
#include "library/search_progress.h"
#include "model/picture_record_list.h"
#include "model/profile_defaults.h"
#include "model/profile_list.h"
#include "platform/text_field.h"

using namespace fotorake;

namespace
{
constexpr std::uint32_t kPictures = 1'000'000;
constexpr std::int32_t kTasks = 100;
constexpr std::size_t kPerPage = 24;

// The table holds 64 characters, so any value taken % 64 indexes inside it.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

// The name depends only on n, because the generator is seeded with n; BM_NameInUse relies on this
// to rebuild names that are in the list.
std::string StoredName(std::uint64_t n)
{
    // The first character is overwritten below and the backslash stays as the second. For example,
    // n = 70 picks kBase64[6] as the first character.
    std::string name = "A\\";
    name[0] = kBase64[n % 64];
    std::mt19937_64 mix(n);
    for (int i = 0; i < 20; ++i)
        name += kBase64[mix() % 64];
    return name + ".jpg";
}

// A million pictures as a long crawl leaves them: 100 tasks, referrers on a few thousand pages of one
// site, link texts that often repeat, sizes and dimensions spread widely.
std::vector<PictureRecord> MakePictures()
{
    std::mt19937 random(42);
    const char* notes[] = {"", "next", "Photo of the day", "gallery", "click to enlarge", "wallpaper"};
    std::vector<PictureRecord> pictures(kPictures);
    for (std::uint32_t i = 0; i < kPictures; ++i)
    {
        PictureRecord& p = pictures[i];
        // Offsets step by 436 per record, starting at 19; for example, record 2 gets 19 + 872 =
        // 891.
        p.recordOffset = static_cast<std::int32_t>(19 + 436 * i);
        p.id = i + 1;
        // Task ids run from 1 to 100; 0 is not used by any picture.
        p.taskId = static_cast<std::int32_t>(random() % kTasks) + 1;
        CopyToField(p.savedName, StoredName(i));
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%06u.jpg", static_cast<unsigned>(random() % 900000));
        CopyToField(p.fileName, name);
        CopyToField(p.notes, notes[random() % 6]);
        p.referrer = "http://www.example.com/gallery/" + std::to_string(random() % 5000) + "/index.html";
        p.fileDate = static_cast<std::int32_t>(1'000'000'000 + random() % 400'000'000);
        // Download times rise with i, so sorting by download time gives the generation order.
        p.downloadTime = static_cast<std::int32_t>(1'600'000'000 + i);
        p.size = static_cast<std::int32_t>(random() % 5'000'000);
        p.width = static_cast<std::int32_t>(random() % 4000) + 1;
        p.height = static_cast<std::int32_t>(random() % 4000) + 1;
        p.dpi = static_cast<std::int32_t>((random() % 4) * 72);
        p.depth = 24;
        p.type = static_cast<std::uint8_t>(random() % 10 + 1);
        // On average one picture in 50 is marked removed.
        p.state = random() % 50 == 0 ? kPictureRemoved : kPictureNormal;
    }
    return pictures;
}

PictureRecordList& SharedList()
{
    // The list is built once, on first call, and lives until the program exits.
    static const std::unique_ptr<PictureRecordList> list = []
    {
        auto made = std::make_unique<PictureRecordList>();
        made->Append(MakePictures());
        return made;
    }();
    return *list;
}

// Sorting from a scrambled order: the list is first put in the order of an unrelated random key.
void BM_SortBy(benchmark::State& state)
{
    const int key = static_cast<int>(state.range(0));
    const bool ascending = state.range(1) != 0;
    PictureRecordList& list = SharedList();
    list.SelectTask(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Untimed, the list is first sorted by a different key: size, or created when size is the
        // key being measured. The timed sort therefore never starts from its own order.
        list.SortBy(key == kSortSize ? kSortCreated : kSortSize, true);
        state.ResumeTiming();
        list.SortBy(key, ascending);
    }
}
BENCHMARK(BM_SortBy)
    ->ArgsProduct({benchmark::CreateDenseRange(kFirstSortKey, kLastSortKey, 1), {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_ExtractLastPage(benchmark::State& state)
{
    PictureRecordList& list = SharedList();
    list.SortBy(kSortDownloaded, true);
    list.SelectTask(0);
    // This rounds up: with 980,000 visible, (979,999 / 24) + 1 = 40,834.
    const auto lastPage = static_cast<std::int64_t>((list.VisibleCount() - 1) / kPerPage + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.ExtractPage(0, kPerPage, lastPage));
}
BENCHMARK(BM_ExtractLastPage)->Unit(benchmark::kMicrosecond);

// Selecting a task while all tasks are shown groups the list by task.
void BM_SelectTaskFromAll(benchmark::State& state)
{
    PictureRecordList& list = SharedList();
    std::int32_t task = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Untimed, the list is reset to all tasks sorted by size, so each timed selection has to
        // group the list again.
        list.SelectTask(0);
        list.SortBy(kSortSize, true);
        state.ResumeTiming();
        list.SelectTask(task);
        // The task cycles 1, 2, …, 100, then back to 1.
        task = task % kTasks + 1;
    }
}
BENCHMARK(BM_SelectTaskFromAll)->Unit(benchmark::kMillisecond);

// After a new picture arrived, selecting re-sorts the whole list and regroups it.
void BM_SelectTaskAfterAppend(benchmark::State& state)
{
    PictureRecordList& list = SharedList();
    list.SortBy(kSortName, true);
    list.SelectTask(1);
    // New ids continue above the generated ones, so they never repeat an existing id.
    std::uint32_t id = kPictures;
    for (auto _ : state)
    {
        state.PauseTiming();
        PictureRecord picture = *list.At(0);
        picture.id = ++id;
        // Each iteration leaves one more picture in the shared list, and later benchmarks see the
        // larger list.
        list.Append(picture);
        state.ResumeTiming();
        list.SelectTask(1);
    }
}
BENCHMARK(BM_SelectTaskAfterAppend)->Unit(benchmark::kMillisecond);

// Paging inside one task of a grouped list, as the Pictures view does.
void BM_ExtractLastPageOfTask(benchmark::State& state)
{
    PictureRecordList& list = SharedList();
    list.SelectTask(kTasks);
    const auto lastPage = static_cast<std::int64_t>((list.VisibleCount() - 1) / kPerPage + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.ExtractPage(kTasks, kPerPage, lastPage));
}
BENCHMARK(BM_ExtractLastPageOfTask)->Unit(benchmark::kMicrosecond);

// Half the names asked for are in use, half are not.
void BM_NameInUse(benchmark::State& state)
{
    PictureRecordList& list = SharedList();
    std::vector<std::string> names;
    for (std::uint64_t i = 0; i < 1024; ++i)
        names.push_back(StoredName(i % 2 == 0 ? i * 977 : kPictures + i));
    std::size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(list.NameInUse(names[next]));
        next = (next + 1) % names.size();
    }
}
BENCHMARK(BM_NameInUse)->Unit(benchmark::kNanosecond);

// This progress ignores every report and never cancels, so each search runs to the end.
class QuietSearchProgress final : public SearchProgress
{
public:
    void Begin(std::string_view, std::int64_t) override {}
    void Advance(std::int64_t) override {}
    [[nodiscard]] bool IsCancelled() const override { return false; }
    void PictureTested(bool) override {}
};

void BM_Search(benchmark::State& state)
{
    PictureRecordList& list = SharedList();
    ProfileList profiles;
    static_cast<void>(profiles.AddProfile(BuiltInRootProfile()));
    ProfileRecord large = DefaultProfile();
    large.minWidth = 1000;
    large.id = 1;
    const std::int32_t profileId = profiles.AddProfile(large);
    SearchCriteria criteria;
    criteria.url = "gallery/12;gallery/345/";
    // Argument 1 adds a notes filter and argument 0 leaves it empty, so the two runs show what
    // matching notes costs.
    criteria.notes = state.range(0) != 0 ? "photo;wall" : "";
    criteria.createdAfter = 1'100'000'000;
    PictureRecordList results;
    QuietSearchProgress progress;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SearchPictures(list, results, criteria, profiles, profileId, progress));
        // Set on every iteration, the counter shows the match count of the last search.
        state.counters["matches"] = static_cast<double>(results.Size());
    }
}
BENCHMARK(BM_Search)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
