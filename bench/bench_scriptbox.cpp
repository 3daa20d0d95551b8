#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/scriptbox_pool.h"
#include "analysis/scriptbox_process.h"
#include "analysis/scriptbox_program.h"

// The script sandbox as a worker meets it: time per small scripted document through a warm helper (median
// and 95th percentile), the start-up of a helper up to its greeting, and the resident memory of a helper
// that has served documents.

namespace
{
using Clock = std::chrono::steady_clock;

// Ten script lines writing twenty anchors, as the script rewriter hands a small gallery page over.
std::string SmallDocument()
{
    std::string document = "\r\n<form name=\"nav\" method=\"post\" action=\"next.cgi\">\r\n</form>\r\n"
                           "<SCRIPT language=\"JavaScript\">\r\n";
    for (int line = 0; line < 10; ++line)
    {
        const std::string n = std::to_string(line);
        document += "document.writeln(\"<a href=\"+ 'pics/p" + n + ".html' +\">Picture " + n +
                    "</a><a href=\"+ 'thumbs/' + 't" + n + ".jpg' +\">Thumb</a>\")\r\n";
    }
    return document + "</SCRIPT>\r\n";
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Resident memory of a process in megabytes, from /proc/PID/status.
double ResidentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmRSS:")
        {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

void BM_SmallDocumentWarmHelper(benchmark::State& state)
{
    ScriptboxPoolOptions options;
    options.program = ScriptboxProgram();
    ScriptboxPool pool(options);
    const std::string document = SmallDocument();
    if (!pool.Analyse(document) || pool.Analyse(document)->entries.size() != 40)
    {
        state.SkipWithError("the helper gave no answer or the wrong one");
        return;
    }
    std::vector<double> times;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(pool.Analyse(document));
        times.push_back(Milliseconds(Clock::now() - start));
    }
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
}
BENCHMARK(BM_SmallDocumentWarmHelper)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_HelperStartUp(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state)
    {
        std::string error;
        const auto start = Clock::now();
        auto helper = ScriptboxProcess::Start(ScriptboxProgram(), std::chrono::seconds(10), error);
        times.push_back(Milliseconds(Clock::now() - start));
        if (helper == nullptr)
        {
            state.SkipWithError(error.c_str());
            return;
        }
        state.PauseTiming();
        helper.reset();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
}
BENCHMARK(BM_HelperStartUp)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_HelperResidentMemory(benchmark::State& state)
{
    std::string error;
    auto helper = ScriptboxProcess::Start(ScriptboxProgram(), std::chrono::seconds(10), error);
    if (helper == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string document = SmallDocument();
    double resident = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(helper->Analyse(document, std::chrono::seconds(3), std::chrono::seconds(5)));
        resident = std::max(resident, ResidentMegabytes(helper->Pid()));
    }
    state.counters["resident_MB"] = resident;
}
BENCHMARK(BM_HelperResidentMemory)->Iterations(500)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
