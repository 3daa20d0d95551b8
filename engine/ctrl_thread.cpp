/*
 * Runs a control thread that starts one download worker per analyser, wakes them spaced apart,
 * then loops: it waits until every worker is idle, wakes them all again while links are queued,
 * and otherwise pauses and ends once no link is queued and no worker is processing. Stop marks the
 * link base stopped, asks each worker to stop and sets stopping_ so that a pause returns early.
 * EndRun stops and joins every worker, clears them and tells the observer the run ended.
 */
#include "engine/ctrl_thread.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "engine/link_base.h"
#include "engine/run_context.h"
#include "engine/run_observer.h"

namespace
{
using namespace std::chrono_literals;

// Workers are woken a little apart so that they do not all connect in the same instant.
constexpr auto kFirstWakeSpacing = 10ms;
constexpr auto kWakeSpacing = 50ms;
constexpr auto kStartPoll = 10ms;
} // namespace

// Only the first kMaxWorkers analysers get a worker; any beyond that are ignored.
CCtrlThread::CCtrlThread(RunContext& run, std::span<CAnalystWin* const> analysers, int thumbWidth, int thumbHeight)
    : run_(run),
      analysers_(analysers.begin(), analysers.begin() + std::min<std::ptrdiff_t>(std::ssize(analysers), kMaxWorkers)),
      thumbWidth_(thumbWidth), thumbHeight_(thumbHeight)
{
}

CCtrlThread::~CCtrlThread()
{
    // A thread still running at destruction is stopped and joined, so its workers never outlive
    // this object.
    if (thread_.joinable())
    {
        Stop();
        Join();
    }
}

void CCtrlThread::Start()
{
    thread_ = std::thread([this] { Run(); });
}

void CCtrlThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void CCtrlThread::Stop()
{
    run_.links.SetStopped(true);
    // Stop waits until the thread has made its workers or ended, so the walk below sees every
    // worker there will be.
    while (!started_ && !ended_)
        std::this_thread::sleep_for(kStartPoll);
    std::lock_guard lock(workersLock_);
    // A second Stop, or one after EndRun, does nothing more.
    if (stopRequested_)
        return;
    for (const auto& worker : workers_)
        worker->RequestStop();
    stopRequested_ = true;
    stopping_.Set();
}

void CCtrlThread::Run()
{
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
    WakeWorkers(kFirstWakeSpacing);
    for (;;)
    {
        // Every worker must report idle before any is woken again; clearing the idle events
        // afterwards makes the next wait block until each reports idle anew.
        WaitUntilAllIdle();
        if (stopRequested_)
            break;
        for (const auto& worker : workers_)
            worker->idleEvent.Clear();
        // Stop may arrive while the events are cleared, so the flag is checked again before waking
        // anyone.
        if (stopRequested_)
            break;
        if (run_.links.QueuedCount() > 0)
        {
            WakeWorkers(kWakeSpacing);
            continue;
        }
        // With nothing queued the thread waits completionWait, then ends unless links arrived or a
        // worker is still processing.
        if (!Pause(completionWait))
            break;
        if (run_.links.QueuedCount() <= 0 && !AnyWorkerProcessing())
            break;
    }
    EndRun();
}

void CCtrlThread::CreateWorkers()
{
    std::lock_guard lock(workersLock_);
    for (std::size_t i = 0; i < analysers_.size(); ++i)
    {
        auto worker = std::make_unique<CDownloadThread>(run_, pictureGate_, *analysers_[i], static_cast<int>(i),
                                                        thumbWidth_, thumbHeight_);
        try
        {
            worker->Start();
        }
        catch (const std::system_error&)
        {
            // A worker whose thread cannot start ends the creation; the workers already started
            // run alone.
            break;
        }
        workers_.push_back(std::move(worker));
    }
}

void CCtrlThread::WaitUntilAllIdle()
{
    for (const auto& worker : workers_)
    {
        // A worker that has ended set its idle event once; it stays idle for good.
        if (!worker->HasEnded())
            worker->idleEvent.Wait();
    }
}

void CCtrlThread::WakeWorkers(std::chrono::milliseconds spacing)
{
    for (const auto& worker : workers_)
    {
        worker->startEvent.Set();
        if (!Pause(spacing))
            return;
    }
}

bool CCtrlThread::AnyWorkerProcessing() const
{
    return std::any_of(workers_.begin(), workers_.end(), [](const auto& worker) { return worker->IsProcessing(); });
}

bool CCtrlThread::Pause(std::chrono::milliseconds time)
{
    // True only when the whole time passed with no stop: a stop set during the wait returns false
    // at once.
    return !stopping_.WaitFor(time) && !stopRequested_;
}

void CCtrlThread::EndRun()
{
    {
        std::lock_guard lock(workersLock_);
        for (const auto& worker : workers_)
            worker->RequestStop();
    }
    for (const auto& worker : workers_)
        worker->Join();
    {
        std::lock_guard lock(workersLock_);
        workers_.clear();
        stopRequested_ = true;
    }
    // The link base is marked stopped even when the run ended on its own, so nothing more is
    // queued for it.
    run_.links.SetStopped(true);
    ended_ = true;
    run_.observer.RunEnded();
}
