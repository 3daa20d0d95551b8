#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "engine/download_worker.h"
#include "platform/event.h"

namespace fotorake
{

class PageAnalysis;
struct RunContext;

// The control thread of one run: it creates the download workers (which take links as soon as the link
// store has them), ends the run the moment the crawl is dry (no link queued and none in a worker's
// hands, as the link store knows under its lock) and, at the end or on Stop, stops and joins them. It
// never decides how a run ended: the run monitor knows whether it asked for a pause or an abort. When
// it has ended it tells the observer (RunEnded).
class RunController
{
public:
    // One worker per analyser, at most kMaxWorkers; the analysers outlive the thread.
    RunController(RunContext& run, std::span<PageAnalysis* const> analysers, int thumbWidth, int thumbHeight);
    ~RunController();
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    static constexpr int kMaxWorkers = 50;

    // Starts the thread; throws std::system_error when it cannot be made.
    void Start();
    // Any thread: asks the run to end and returns without waiting for the end. Every worker stops at its
    // next check, a transfer in progress at once; a second call does nothing.
    void Stop();
    void Join();

    [[nodiscard]] bool HasEnded() const { return ended_; }
    // The run ended at once because not one worker could be created.
    [[nodiscard]] bool HadNoWorkers() const { return noWorkers_; }

private:
    void Run();
    void CreateWorkers();
    // Workers end by themselves only when memory runs out.
    [[nodiscard]] bool AllWorkersEnded() const;
    void EndRun();

    RunContext& run_;
    std::vector<PageAnalysis*> analysers_;
    const int thumbWidth_;
    const int thumbHeight_;

    Event stopping_{Event::Reset::Manual};
    std::mutex workersLock_; // guards workers_ between Stop and the end of the run
    std::vector<std::unique_ptr<DownloadWorker>> workers_;
    std::atomic<bool> started_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> noWorkers_{false};
    std::thread thread_;
};

} // namespace fotorake
