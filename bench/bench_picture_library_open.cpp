// Opening a picture database of 1,000,000 records (436 MB): time, and memory per record held by the
// picture list and the duplicate-name index. The file is made once in $TMPDIR (or /tmp) and removed at
// the end. Targets: under 3 s and under 700 bytes per record.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/synthetic_pictures.h"
#include "model/picture_library.h"

using namespace fotorake;

namespace
{
constexpr std::uint32_t kRecords = 1'000'000;

// Memory figures of this process from /proc/self/status, in bytes: "VmRSS" or "VmHWM" (the peak).
std::int64_t ProcessMemory(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.starts_with(key + ":"))
            return std::stoll(line.substr(key.size() + 1)) * 1024;
    }
    return 0;
}

const std::filesystem::path& DatabaseFile()
{
    static const std::filesystem::path file = []
    {
        const char* tmp = std::getenv("TMPDIR");
        const auto folder = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") /
                            ("fotorake-bench-open-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto path = folder / "FotoInfo.dat";
        std::ofstream out(path, std::ios::binary);
        WriteSyntheticPictures(out, kRecords, 7);
        return path;
    }();
    return file;
}

void BM_OpenMillionRecords(benchmark::State& state)
{
    const auto& file = DatabaseFile();
    std::int64_t heldPerRecord = 0;
    std::int64_t peakPerRecord = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::int64_t before = ProcessMemory("VmRSS");
        const std::int64_t peakBefore = ProcessMemory("VmHWM");
        {
            auto base = std::make_unique<PictureLibrary>();
            state.ResumeTiming();
            if (base->OpenPictureBase(file) != 1 || base->PictureCount() != kRecords)
                state.SkipWithError("open failed");
            state.PauseTiming();
            heldPerRecord = (ProcessMemory("VmRSS") - before) / kRecords;
            peakPerRecord = (ProcessMemory("VmHWM") - peakBefore) / kRecords;
            base.reset();
        }
        state.ResumeTiming();
    }
    state.counters["records"] = kRecords;
    state.counters["held_bytes_per_record"] = static_cast<double>(heldPerRecord);
    // The high-water mark only rises: after the first run this shows 0, so read the first run's figure.
    state.counters["peak_bytes_per_record"] = static_cast<double>(peakPerRecord);
}
} // namespace

BENCHMARK(BM_OpenMillionRecords)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(DatabaseFile().parent_path());
    return 0;
}
