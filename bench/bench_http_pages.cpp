// Small pages fetched by eight transfers at once from the in-process test server, each over its own
// kept-alive connection, as eight workers of a run fetch them: requests per second, and the CPU time
// the transfers spend per request (their threads only, not the server's).
#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/transfer.h"
#include "tests/support/http_test_server.h"

using namespace fotorake;

namespace
{
// Each of the 8 transfers takes every eighth page number, so the 10,000 requests of one iteration
// split 1,250 to each.
constexpr int kTransfers = 8;
constexpr int kPages = 10'000;
constexpr std::size_t kPageSize = 4'000;

// The CPU time of the calling thread only. Each worker reads it at its own start and end, so the
// server's threads never count.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_SmallPagesByEightTransfers(benchmark::State& state)
{
    HttpTestServer server;
    std::string page = "<html><body>";
    // Links are appended until the page holds at least kPageSize bytes, then it is cut to exactly
    // 4,000, the size every Download is checked against.
    while (page.size() < kPageSize)
        page += "<a href=\"gallery/p" + std::to_string(page.size()) + ".html\">a picture</a>\n";
    page.resize(kPageSize);
    server.Route("/page.html", TextReply(page));
    // Each request appends its number to the query, so every address differs while the route stays
    // the same.
    const std::string base = server.Url("/page.html?n=");

    std::vector<std::unique_ptr<Transfer>> transfers;
    for (int i = 0; i < kTransfers; ++i)
    {
        auto transfer = std::make_unique<Transfer>();
        TransferSettings session;
        session.agent = "Fotorake benchmark";
        if (transfer->OpenSession(session) != 0)
            state.SkipWithError("no session");
        transfers.push_back(std::move(transfer));
    }
    std::atomic<int> failures{0};
    double transferCpu = 0;
    for (auto _ : state)
    {
        // Each thread writes only its own slot, so the vector needs no lock; the slots are summed
        // after every thread has joined.
        std::vector<double> cpu(kTransfers, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kTransfers; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    const double start = ThreadCpuSeconds();
                    Transfer& transfer = *transfers[static_cast<std::size_t>(t)];
                    // Thread t takes n = t, t+8, t+16 and so on; for t = 3 that is 3, 11, 19, up
                    // to 9,995.
                    for (int n = t; n < kPages; n += kTransfers)
                    {
                        std::string url = base + std::to_string(n);
                        // A page counts as failed unless it was stored with exactly kPageSize
                        // bytes.
                        if (transfer.Connect(url, {}) != 0 ||
                            transfer.Download({}, {}) != TransferResult{TransferEnd::Stored, kPageSize})
                            ++failures;
                    }
                    cpu[static_cast<std::size_t>(t)] = ThreadCpuSeconds() - start;
                });
        }
        for (auto& thread : threads)
            thread.join();
        for (double seconds : cpu)
            transferCpu += seconds;
    }
    if (failures.load() > 0)
        state.SkipWithError("some pages failed");
    // Every iteration sends kPages requests, so the total is 10,000 times the iterations, the
    // divisor of both rate counters.
    const double requests = static_cast<double>(kPages) * static_cast<double>(state.iterations());
    state.counters["requests_per_s"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
    state.counters["transfer_cpu_us_per_request"] = transferCpu / requests * 1e6;
    // The server's connection count; a figure well above kTransfers would show connections not
    // kept alive between requests.
    state.counters["connections"] = static_cast<double>(server.ConnectionCount());
}
BENCHMARK(BM_SmallPagesByEightTransfers)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
} // namespace

BENCHMARK_MAIN();
