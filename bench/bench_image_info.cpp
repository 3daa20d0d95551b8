// Cost of one header analysis of the first 8,192 bytes of a download, per kind of picture: the header
// walk plus the digest that names the stored file.
#include <benchmark/benchmark.h>

#include "picture/image_info.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
// Pads or cuts the picture to exactly ImageInfo::kAnalysedBytes with filler bytes, so every kind
// is analysed over the same length of input, whatever its real size.
std::string FirstBytes(std::string picture)
{
    picture.resize(ImageInfo::kAnalysedBytes, '\x5A');
    return picture;
}

// One ImageInfo is reused for every round, with fileSize set once before the loop. Both the result
// and storeName are kept from being optimised away, so the digest that names the file stays in the
// timed work.
void AnalyseHeader(benchmark::State& state, const std::string& bytes, const char* url)
{
    ImageInfo info;
    info.fileSize = 2'000'000;
    for (auto _ : state)
    {
        const int result = info.AnalyseHeader(url, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(info.storeName);
    }
    // Throughput counts the whole analysed prefix on every round.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_AnalyseJpeg(benchmark::State& state)
{
    // Static, so the picture is made once rather than on each of the library's repeated calls to
    // this function.
    static const std::string bytes = FirstBytes(MakeJpeg(1600, 1200).bytes);
    AnalyseHeader(state, bytes, "http://example.test/photos/holiday.jpg?size=large");
}
void BM_AnalysePng(benchmark::State& state)
{
    static const std::string bytes = FirstBytes(MakePng(800, 600, 6, 8).bytes);
    AnalyseHeader(state, bytes, "http://example.test/a.png");
}
void BM_AnalyseAnimatedGif(benchmark::State& state)
{
    static const std::string bytes = FirstBytes(MakeGif(100, 60, {.frames = 3}).bytes);
    AnalyseHeader(state, bytes, "http://example.test/a.gif");
}
void BM_AnalyseTiff(benchmark::State& state)
{
    static const std::string bytes = FirstBytes(MakeTiff(30, 20).bytes);
    AnalyseHeader(state, bytes, "http://example.test/a.tif");
}
void BM_AnalyseBmp(benchmark::State& state)
{
    static const std::string bytes = FirstBytes(MakeBmp(100, 100).bytes);
    AnalyseHeader(state, bytes, "http://example.test/a.bmp");
}
void BM_AnalysePage(benchmark::State& state)
{
    // Markup rather than a picture, padded to the same length, to time the header walk on a page.
    static const std::string bytes = FirstBytes("<!DOCTYPE html><html><head><title>gallery</title></head>");
    AnalyseHeader(state, bytes, "http://example.test/gallery/index.html");
}
} // namespace

BENCHMARK(BM_AnalyseJpeg);
BENCHMARK(BM_AnalysePng);
BENCHMARK(BM_AnalyseAnimatedGif);
BENCHMARK(BM_AnalyseTiff);
BENCHMARK(BM_AnalyseBmp);
BENCHMARK(BM_AnalysePage);
BENCHMARK_MAIN();
