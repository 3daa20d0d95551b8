#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/scriptbox_pool.h"
#include "analysis/scriptbox_process.h"
#include "analysis/scriptbox_program.h"

using namespace fotorake;

// The script sandbox as a worker meets it: time per small scripted document through a warm helper (median
// and 95th percentile), with and without the fetch allowance and scroll rounds a crawl gives it, the
// start-up of a helper up to its greeting, the resident memory of a helper that has served documents, and
// the pictures found per second on a gallery whose pictures arrive by fetch, endless scroll and lazy
// loading.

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

// Processor time a process has used so far, in milliseconds, from /proc/PID/stat (user and system time).
double ProcessorMilliseconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // After the command name: state is field 3; user and system time are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number)
    {
        if (number >= 14)
            ticks += std::stod(field);
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// state.range(0): 1 with the fetch allowance and scroll rounds of a crawl, 0 without (the document uses
// neither: the difference is what the new document features cost a page that does not use them).
void BM_SmallDocumentWarmHelper(benchmark::State& state)
{
    ScriptboxPoolOptions options;
    options.program = ScriptboxProgram();
    if (state.range(0) == 0)
    {
        options.maxFetches = 0;
        options.scrollRounds = 0;
    }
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
BENCHMARK(BM_SmallDocumentWarmHelper)->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The same document run in its page: a gallery page of state.range(0) thumbnails, each a linked picture
// in a list item with its caption (about 150 bytes each), which the scripts may look up. The difference
// to the document alone is what running in the page costs.
void BM_SmallDocumentInItsPage(benchmark::State& state)
{
    ScriptboxPoolOptions options;
    options.program = ScriptboxProgram();
    ScriptboxPool pool(options);
    std::string page = "<html><head><title>Gallery</title></head><body><ul id=\"thumbs\">";
    for (int i = 0; i < state.range(0); ++i)
    {
        const std::string n = std::to_string(i);
        page += "<li class=\"thumb\"><a href=\"pics/p" + n + ".html\"><img src=\"thumbs/t" + n +
                ".jpg\" alt=\"Picture " + n + "\"></a><span>Picture " + n + "</span></li>\n";
    }
    page += "</ul></body></html>";
    const std::string document = SmallDocument();
    const auto first = pool.Analyse(document, {}, page);
    if (!first || first->entries.size() != 40)
    {
        state.SkipWithError("the helper gave no answer or the wrong one");
        return;
    }
    std::vector<double> times;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(pool.Analyse(document, {}, page));
        times.push_back(Milliseconds(Clock::now() - start));
    }
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
    state.counters["page_kb"] = static_cast<double>(page.size()) / 1024;
}
BENCHMARK(BM_SmallDocumentInItsPage)->Arg(200)->Arg(2000)->Iterations(300)->Unit(benchmark::kMillisecond);

// A gallery of 60 pictures: 20 from a fetched JSON list, 20 over four pages of endless scroll, 20 lazy
// ones that an IntersectionObserver fills in. The fetches are answered in-process, as a warm cache would.
std::string ScriptFetchedGallery()
{
    std::string document = "<body><div id=g></div>";
    for (int i = 0; i < 20; ++i)
        document += "<img class=lazy data-id=" + std::to_string(i) + ">";
    return document + R"(<script>
        function add(src) { const img = document.createElement('img'); img.src = src;
            document.getElementById('g').appendChild(img); }
        fetch('api/list.json').then(r => r.json()).then(list => list.forEach(add));
        const io = new IntersectionObserver(entries => entries.forEach(e => {
            e.target.src = 'lazy/' + e.target.dataset.id + '.jpg'; io.unobserve(e.target); }));
        document.querySelectorAll('img.lazy').forEach(img => io.observe(img));
        let next = 1, busy = false;
        addEventListener('scroll', () => {
            if (busy || !next || innerHeight + scrollY < document.body.offsetHeight - 50) return;
            busy = true;
            fetch('api/page' + next + '.json').then(r => r.json()).then(p => {
                p.pictures.forEach(add); next = p.next; busy = false; });
        });
        </script></body>)";
}

std::vector<ScriptboxFetchAnswer> AnswerGalleryApi(const std::vector<ScriptboxFetchRequest>& requests)
{
    std::vector<ScriptboxFetchAnswer> answers;
    for (const ScriptboxFetchRequest& request : requests)
    {
        const bool list = request.url == "api/list.json";
        const int page = list ? 0 : request.url[8] - '0';
        std::string pictures;
        for (int i = 0; i < (list ? 20 : 5); ++i)
            pictures += std::string(pictures.empty() ? "" : ",") + "\"p/" + std::to_string(page * 100 + i) + ".jpg\"";
        const std::string body =
            list ? "[" + pictures + "]"
                 : R"({"pictures": [)" + pictures + R"(], "next": )" + std::to_string(page < 4 ? page + 1 : 0) + "}";
        answers.push_back({200, "application/json", body});
    }
    return answers;
}

void BM_ScriptFetchedGallery(benchmark::State& state)
{
    ScriptboxPoolOptions options;
    options.program = ScriptboxProgram();
    ScriptboxPool pool(options);
    const std::string document = ScriptFetchedGallery();
    const auto first = pool.Analyse(document, AnswerGalleryApi);
    // Each picture is met by both walks of the document.
    if (!first || first->entries.size() != 120)
    {
        const std::string error =
            "the helper gave " + std::to_string(first ? first->entries.size() : 0) + " entries, not 120";
        state.SkipWithError(error.c_str());
        return;
    }
    std::size_t pictures = 0;
    for (auto _ : state)
    {
        const auto answer = pool.Analyse(document, AnswerGalleryApi);
        pictures += answer ? answer->entries.size() / 2 : 0;
    }
    state.counters["pictures_per_s"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptFetchedGallery)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    const double processorBefore = ProcessorMilliseconds(helper->Pid());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(helper->Analyse(document, std::chrono::seconds(3), std::chrono::seconds(5)));
        resident = std::max(resident, ResidentMegabytes(helper->Pid()));
    }
    state.counters["resident_MB"] = resident;
    // The helper's own processor time per document: what a document costs whatever else the machine runs.
    state.counters["helper_cpu_ms"] =
        (ProcessorMilliseconds(helper->Pid()) - processorBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HelperResidentMemory)->Iterations(500)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
