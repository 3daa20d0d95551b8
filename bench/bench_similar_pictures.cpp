// The cost of look hashing beside the thumbnail it is made from, and of grouping a library's hashes.
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "library/similar_groups.h"
#include "library/similar_pictures.h"
#include "picture/perceptual_hash.h"
#include "picture/thumbnailer.h"
#include "tests/support/look_alike_pictures.h"

using namespace fotorake;

namespace
{
std::filesystem::path PhotoFile()
{
    static const auto path = []
    {
        auto file = std::filesystem::temp_directory_path() / ("bench_similar_" + std::to_string(getpid()) + ".jpg");
        const std::string bytes = JpegAtQuality(PhotoLikeBitmap(1024, 768, 7), 85);
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }();
    return path;
}

// Making the thumbnail of a 1024 x 768 JPEG, as a download does.
void MakeThumbnail(benchmark::State& state)
{
    Thumbnailer thumbnailer;
    thumbnailer.maxWidth = 90;
    thumbnailer.maxHeight = 80;
    for (auto _ : state)
        benchmark::DoNotOptimize(thumbnailer.MakeThumbnail(PhotoFile(), "photo.jpg"));
}
BENCHMARK(MakeThumbnail)->Unit(benchmark::kMicrosecond);

// What hashing adds to it.
void HashThumbnail(benchmark::State& state)
{
    Thumbnailer thumbnailer;
    thumbnailer.maxWidth = 90;
    thumbnailer.maxHeight = 80;
    const BgraBitmap thumbnail = thumbnailer.MakeThumbnail(PhotoFile(), "photo.jpg")->bitmap;
    for (auto _ : state)
        benchmark::DoNotOptimize(PerceptualHash(thumbnail));
}
BENCHMARK(HashThumbnail)->Unit(benchmark::kMicrosecond);

// A library of unrelated pictures with one in fifty having a near copy (a few bits apart).
std::vector<SimilarCandidate> Library(std::size_t count)
{
    std::mt19937_64 random(42);
    std::vector<SimilarCandidate> candidates(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        candidates[i].id = static_cast<std::uint32_t>(i + 1);
        if (i % 50 == 1)
            candidates[i].lookHash = *candidates[i - 1].lookHash ^ (random() & random() & random() & random());
        else
            candidates[i].lookHash = random();
    }
    return candidates;
}

void GroupLibrary(benchmark::State& state)
{
    const auto candidates = Library(static_cast<std::size_t>(state.range(0)));
    const int distance = static_cast<int>(state.range(1));
    std::size_t groups = 0;
    for (auto _ : state)
        groups = GroupSimilar(candidates, distance).size();
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(GroupLibrary)
    ->Args({100'000, kDefaultSimilarDistance})
    ->Args({1'000'000, kDefaultSimilarDistance})
    ->Args({1'000'000, 7})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace

BENCHMARK_MAIN();
