/*
 * Runs a thread that enforces a time limit and a resident-memory limit while a document runs. The
 * thread sleeps until Arm hands it an engine and a deadline. It then wakes at least every 10 ms to
 * read resident pages from the statm descriptor, and it interrupts the engine once the deadline
 * has passed. Arm, Disarm, Loop and the destructor share every field under one mutex. Firing sets
 * expired_ and clears engine_, so each arming interrupts the engine at most once.
 */
#include "scriptbox/watchdog.h"

#include <cstdio>
#include <unistd.h>

#include <QJSEngine>

#include "scriptbox/exit_codes.h"

namespace fotorake
{

namespace
{
// How often resident memory is looked at while a document runs.
constexpr auto kMemoryPoll = std::chrono::milliseconds(10);
} // namespace

Watchdog::Watchdog(int statmDescriptor, std::size_t residentLimitBytes)
    : statm_(statmDescriptor), residentLimit_(residentLimitBytes), thread_([this] { Loop(); })
{
    // The thread's own start-up makes calls the system-call filter, installed later, forbids: it must be
    // over before the constructor returns.
    std::unique_lock lock(mutex_);
    // Loop sets running_ and notifies as its first act under the mutex, so this wait returns only
    // after the thread is past its start-up.
    changed_.wait(lock, [this] { return running_; });
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex so that Loop, which checks stopping_ while holding it, cannot miss
        // the change between its check and its wait.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Watchdog::Arm(QJSEngine* engine, std::chrono::steady_clock::time_point deadline)
{
    {
        const std::lock_guard lock(mutex_);
        engine_ = engine;
        deadline_ = deadline;
        armed_ = true;
        expired_ = false;
    }
    // Wakes a thread that is idle in the unarmed wait, so timing starts at once instead of on some
    // later wake.
    changed_.notify_all();
}

void Watchdog::Disarm()
{
    // No notify is needed: Loop reads engine_ only while it holds this mutex, so once this lock is
    // released the thread can no longer reach the old engine.
    const std::lock_guard lock(mutex_);
    engine_ = nullptr;
    armed_ = false;
}

void Watchdog::Loop()
{
    std::unique_lock lock(mutex_);
    running_ = true;
    changed_.notify_all();
    while (!stopping_)
    {
        if (!armed_)
        {
            changed_.wait(lock);
            continue;
        }
        // Wakes at whichever comes first, the deadline or the next memory poll. A deadline 3 ms
        // away wakes after 3 ms; one 50 ms away wakes after 10 ms and loops again.
        changed_.wait_until(lock, std::min(deadline_, std::chrono::steady_clock::now() + kMemoryPoll));
        // Disarm or the destructor may have run while the thread waited, and the wait may also end
        // spuriously, so the state is checked again.
        if (!armed_ || stopping_)
            continue;
        if (ResidentBytes() > residentLimit_)
            _exit(kExitOutOfMemory);
        // Clearing engine_ after the interrupt keeps the thread from touching the engine again
        // until the next Arm.
        if (engine_ != nullptr && std::chrono::steady_clock::now() >= deadline_)
        {
            expired_ = true;
            engine_->setInterrupted(true);
            engine_ = nullptr;
        }
    }
}

std::size_t Watchdog::ResidentBytes() const
{
    char text[128] = {};
    // pread at offset 0 rereads the current figures on each poll without moving the descriptor's
    // offset; the last byte stays NUL so sscanf sees a terminated string.
    const ssize_t got = pread(statm_, text, sizeof text - 1, 0);
    // A failed read or parse gives 0, which never passes the limit, so the helper goes on rather
    // than exiting.
    if (got <= 0)
        return 0;
    unsigned long sizePages = 0;
    unsigned long residentPages = 0;
    if (std::sscanf(text, "%lu %lu", &sizePages, &residentPages) != 2)
        return 0;
    // The second statm field counts resident pages; with 4096-byte pages, 25000 pages is
    // 102,400,000 bytes.
    return static_cast<std::size_t>(residentPages) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace fotorake
