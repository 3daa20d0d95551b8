#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/harvested_addresses.h"
#include "platform/md5.h"

using namespace fotorake;

namespace
{
constexpr std::int64_t kMillion = 1'000'000;
const std::string kStoredName = "A\\abcdefghijklmnopqrst.jpg";

Md5Digest Address(std::int64_t n)
{
    return Md5("http://www.example.com/gallery/" + std::to_string(n) + ".jpg");
}

// A picture folder holding the stored addresses of a project that harvested a million pictures.
class MillionAddressFolder
{
public:
    MillionAddressFolder()
    {
        char pattern[] = "/tmp/fotorake-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        HarvestedAddresses addresses;
        (void)addresses.Load(folder_);
        for (std::int64_t i = 0; i < kMillion; ++i)
            addresses.PictureStored(Address(i), kStoredName);
        std::error_code error;
        (void)addresses.Save(folder_, error);
    }
    ~MillionAddressFolder() { std::filesystem::remove_all(folder_); }
    MillionAddressFolder(const MillionAddressFolder&) = delete;
    MillionAddressFolder& operator=(const MillionAddressFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// What the start of every run pays: the file read and checked.
void BM_LoadOneMillionAddresses(benchmark::State& state)
{
    const MillionAddressFolder folder;
    for (auto _ : state)
    {
        HarvestedAddresses addresses;
        benchmark::DoNotOptimize(addresses.Load(folder.Path()));
        benchmark::DoNotOptimize(addresses.EarlierCount());
    }
}
BENCHMARK(BM_LoadOneMillionAddresses)->Unit(benchmark::kMillisecond);

// What every link offered to an update run pays, half of them stored earlier.
void BM_LookupAmongOneMillionAddresses(benchmark::State& state)
{
    const MillionAddressFolder folder;
    HarvestedAddresses addresses;
    (void)addresses.Load(folder.Path());
    std::vector<Md5Digest> asked;
    for (std::int64_t i = 0; i < 4096; ++i)
        asked.push_back(Address(i % 2 == 0 ? i : kMillion + i));
    std::size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(addresses.StoredEarlier(asked[next]));
        next = (next + 1) % asked.size();
    }
}
BENCHMARK(BM_LookupAmongOneMillionAddresses);

// The end of a run that stored a thousand pictures into a project that held a million.
void BM_SaveAThousandMoreToOneMillion(benchmark::State& state)
{
    const MillionAddressFolder folder;
    HarvestedAddresses addresses;
    for (auto _ : state)
    {
        state.PauseTiming();
        (void)addresses.Load(folder.Path());
        for (std::int64_t i = 0; i < 1000; ++i)
            addresses.PictureStored(Address(kMillion + i), kStoredName);
        state.ResumeTiming();
        std::error_code error;
        benchmark::DoNotOptimize(addresses.Save(folder.Path(), error));
    }
}
BENCHMARK(BM_SaveAThousandMoreToOneMillion)->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
