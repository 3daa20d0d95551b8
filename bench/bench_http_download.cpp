// One large picture fetched over loopback by Transfer (typed, tested and written under its store
// name) and by the curl program with -o, interleaved in one run. bench/http_download_vs_curl serves the
// picture with nginx and sets FOTORAKE_BENCH_URL and FOTORAKE_BENCH_DIR.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/transfer.h"

using namespace fotorake;

namespace
{
// The address to fetch and the folder the downloads go under, both read from the environment by
// FindTarget.
struct Target
{
    std::string url;
    std::filesystem::path folder;
};

// Fills target from the two environment variables. When either is unset, the benchmark is marked
// skipped and false tells the caller to return before its loop, so a bare run of the binary
// reports skips rather than failing.
bool FindTarget(benchmark::State& state, Target& target)
{
    const char* url = std::getenv("FOTORAKE_BENCH_URL");
    const char* folder = std::getenv("FOTORAKE_BENCH_DIR");
    if (url == nullptr || folder == nullptr)
    {
        state.SkipWithError("run bench/http_download_vs_curl, which sets FOTORAKE_BENCH_URL and FOTORAKE_BENCH_DIR");
        return false;
    }
    target = {url, folder};
    return true;
}

// A profile with every picture and video kind it names turned on, so that the profile turns off
// none of the kinds the served file might be.
ProfileRecord AcceptEverything()
{
    ProfileRecord profile{};
    profile.getJpg = profile.getGif = profile.getBmp = profile.getTif = profile.getPcx = profile.getPng = 1;
    profile.getMpg = profile.getRm = profile.getAvi = profile.getAsf = 1;
    return profile;
}

void BM_CXInternetDownload(benchmark::State& state)
{
    Target target;
    if (!FindTarget(state, target))
        return;
    const std::filesystem::path pictures = target.folder / "pictures";
    Transfer transfer;
    TransferTask task;
    task.profile = AcceptEverything();
    transfer.SetTask(task);
    TransferSettings session;
    session.pictureFolder = pictures;
    // SkipWithError before the loop keeps the benchmark library from entering it, so no download
    // is tried without a session.
    if (transfer.OpenSession(session) != 0)
        state.SkipWithError("no session");
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        std::string url = target.url;
        // Download is tried only when Connect returns 0. Otherwise a default TransferResult goes
        // to the check below.
        const TransferResult received = transfer.Connect(url, {}) == 0 ? transfer.Download({}, {}) : TransferResult{};
        if (received.end != TransferEnd::Stored || received.bytes <= 0)
        {
            state.SkipWithError("the download failed");
            break;
        }
        bytes += received.bytes;
        state.PauseTiming();
        // The next round would find the picture stored already.
        std::filesystem::remove_all(pictures);
        state.ResumeTiming();
    }
    // The bytes are summed over every round and set once, and the library turns them into
    // throughput over the real time.
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CXInternetDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlProgramDownload(benchmark::State& state)
{
    Target target;
    if (!FindTarget(state, target))
        return;
    const std::string output = (target.folder / "curl-output.jpg").string();
    for (auto _ : state)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            // When execlp returns, curl could not be started; the child exits with 127, which the
            // parent sees as a failed exit status.
            execlp("curl", "curl", "-s", "-f", "-o", output.c_str(), target.url.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("curl failed");
            break;
        }
        state.PauseTiming();
        // The size is read before the file is removed, and both happen untimed, so each round
        // writes a fresh file.
        const auto size = std::filesystem::file_size(output);
        std::filesystem::remove(output);
        state.ResumeTiming();
        // SetBytesProcessed replaces the total rather than adding to it, so the running figure is
        // read back and the size added to it.
        state.SetBytesProcessed(state.bytes_processed() + static_cast<std::int64_t>(size));
    }
}
BENCHMARK(BM_CurlProgramDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
