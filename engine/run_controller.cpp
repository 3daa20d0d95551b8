/*
 * Runs one crawl on its own thread: Run creates one DownloadWorker per analyser, then waits on the
 * stop event and the link store's dry event, waking each second to see whether all workers have
 * ended. Every exit passes through EndRun, which stops, joins and drops the workers and tells the
 * observer. Stop may come from any thread.
 */
#include "engine/run_controller.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "engine/link_store.h"
#include "engine/run_context.h"
#include "engine/run_observer.h"

namespace fotorake
{

namespace
{
using namespace std::chrono_literals;

constexpr auto kStartPoll = 10ms;
// How often the control thread looks whether every worker has ended by itself.
constexpr auto kEndedPoll = 1000ms;
} // namespace

// With 60 analysers given, 50 are kept.
RunController::RunController(RunContext& run, std::span<PageAnalysis* const> analysers, int thumbWidth, int thumbHeight)
    : run_(run),
      analysers_(analysers.begin(), analysers.begin() + std::min<std::ptrdiff_t>(std::ssize(analysers), kMaxWorkers)),
      thumbWidth_(thumbWidth), thumbHeight_(thumbHeight)
{
}

RunController::~RunController()
{
    // Stopped first: a run that was not stopped would keep the join waiting until its crawl ran
    // dry.
    if (thread_.joinable())
    {
        Stop();
        Join();
    }
}

void RunController::Start()
{
    thread_ = std::thread([this] { Run(); });
}

void RunController::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void RunController::Stop()
{
    run_.links.SetStopped(true);
    // Waits until the workers exist or the run has ended, so the stop below reaches every worker
    // CreateWorkers made.
    while (!started_ && !ended_)
        std::this_thread::sleep_for(kStartPoll);
    std::lock_guard lock(workersLock_);
    if (stopRequested_)
        return;
    for (const auto& worker : workers_)
        worker->RequestStop();
    stopRequested_ = true;
    stopping_.Set();
}

void RunController::Run()
{
    run_.links.Hosts().SetPerHostCap(static_cast<std::int32_t>(run_.options.perHost));
    try
    {
        CreateWorkers();
    }
    catch (const std::bad_alloc&)
    {
        // The run goes on with the workers made so far.
    }
    if (workers_.empty())
    {
        noWorkers_ = true;
        EndRun();
        return;
    }
    started_ = true;
    Event* const events[] = {&stopping_, &run_.links.CrawlDry()};
    for (;;)
    {
        const int signalled = Event::WaitAny(events, kEndedPoll);
        // The dry event is a hint that IsDry confirms; the timeout serves only the check for ended
        // workers.
        if (stopRequested_ || (signalled == 1 && run_.links.IsDry()) || AllWorkersEnded())
            break;
    }
    EndRun();
}

void RunController::CreateWorkers()
{
    std::lock_guard lock(workersLock_);
    for (std::size_t i = 0; i < analysers_.size(); ++i)
    {
        auto worker =
            std::make_unique<DownloadWorker>(run_, *analysers_[i], static_cast<int>(i), thumbWidth_, thumbHeight_);
        try
        {
            worker->Start();
        }
        catch (const std::system_error&)
        {
            // A worker whose thread could not start is dropped; those already started keep
            // running.
            break;
        }
        workers_.push_back(std::move(worker));
    }
}

bool RunController::AllWorkersEnded() const
{
    return std::all_of(workers_.begin(), workers_.end(), [](const auto& worker) { return worker->HasEnded(); });
}

void RunController::EndRun()
{
    {
        std::lock_guard lock(workersLock_);
        for (const auto& worker : workers_)
            worker->RequestStop();
    }
    // Joined outside the lock so a concurrent Stop is not held while the workers finish.
    for (const auto& worker : workers_)
        worker->Join();
    {
        std::lock_guard lock(workersLock_);
        workers_.clear();
        // Also set here, so a Stop after the end returns at once.
        stopRequested_ = true;
    }
    run_.links.SetStopped(true);
    ended_ = true;
    run_.observer.RunEnded();
}

} // namespace fotorake
