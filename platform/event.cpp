/*
 * Implements a flag guarded by mutex_; Wait and WaitFor block on changed_ until it is set. WaitAny
 * registers one shared Waiter with each of several events and rescans them whenever any of them
 * calls Set. Set raises signalled_, wakes changed_, then marks and notifies every registered
 * Waiter. Each scan takes the signal through TakeLocked, so an auto-reset signal is consumed by
 * only one waiter.
 */
#include "platform/event.h"

#include <algorithm>

namespace fotorake
{

Event::Event(Reset reset, bool signalled) : reset_(reset), signalled_(signalled) {}

void Event::Set()
{
    // The waiters are copied under mutex_ and woken after it is released, so mutex_ and a Waiter's
    // mutex are never held together. The shared pointers keep each Waiter alive even if WaitAny
    // removes it meanwhile.
    std::vector<std::shared_ptr<Waiter>> toWake;
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
        toWake = waiters_;
    }
    // Every thread blocked on changed_ wakes and checks the predicate again. For an auto-reset
    // event the first one to take the signal clears it, and the others go back to waiting.
    changed_.notify_all();
    for (const auto& waiter : toWake)
    {
        {
            std::lock_guard lock(waiter->mutex);
            waiter->woken = true;
        }
        waiter->wake.notify_all();
    }
}

void Event::Clear()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool Event::IsSet() const
{
    std::lock_guard lock(mutex_);
    return signalled_;
}

bool Event::TakeLocked()
{
    if (!signalled_)
        return false;
    if (reset_ == Reset::Auto)
        signalled_ = false;
    return true;
}

void Event::Wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return signalled_; });
    // The predicate has just held under the lock, so TakeLocked succeeds here; for auto-reset it
    // clears the signal.
    TakeLocked();
}

bool Event::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // With a predicate, wait_for gives its last value at timeout, so a signal set right at the
    // deadline is still taken.
    if (!changed_.wait_for(lock, timeout, [this] { return signalled_; }))
        return false;
    return TakeLocked();
}

void Event::AddWaiter(const std::shared_ptr<Waiter>& waiter)
{
    std::lock_guard lock(mutex_);
    waiters_.push_back(waiter);
}

void Event::RemoveWaiter(const std::shared_ptr<Waiter>& waiter)
{
    std::lock_guard lock(mutex_);
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

int Event::WaitAny(std::span<Event* const> events, std::chrono::milliseconds timeout)
{
    // The deadline is fixed once, so repeated wakeups that find nothing to take do not extend the
    // total wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto waiter = std::make_shared<Waiter>();
    for (Event* event : events)
        event->AddWaiter(waiter);
    int chosen = -1;
    for (;;)
    {
        {
            // Clear before looking, so a Set that lands after the look is not missed.
            std::lock_guard lock(waiter->mutex);
            waiter->woken = false;
        }
        // Each event is locked on its own, one at a time, so no two event mutexes are ever held
        // together.
        for (std::size_t i = 0; i < events.size() && chosen < 0; ++i)
        {
            std::lock_guard lock(events[i]->mutex_);
            if (events[i]->TakeLocked())
                chosen = static_cast<int>(i);
        }
        if (chosen >= 0)
            break;
        std::unique_lock lock(waiter->mutex);
        // A Set that lands after the scan has already set woken, so this returns at once and the
        // loop rescans; false only when the deadline passes with woken still false, leaving chosen
        // at -1.
        if (!waiter->wake.wait_until(lock, deadline, [&] { return waiter->woken; }))
            break;
    }
    // Unregistering stops later Sets from notifying a waiter that no one is waiting on.
    for (Event* event : events)
        event->RemoveWaiter(waiter);
    return chosen;
}

} // namespace fotorake
