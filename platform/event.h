#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace fotorake
{

// A signalled/unsignalled flag that threads wait on. An auto-reset event releases one waiter and
// falls back to unsignalled; a manual-reset event stays signalled until Reset.
class Event
{
public:
    enum class Reset
    {
        Auto,
        Manual
    };

    explicit Event(Reset reset = Reset::Auto, bool signalled = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Clear();
    [[nodiscard]] bool IsSet() const;

    void Wait();
    // True when the event was signalled within the timeout.
    [[nodiscard]] bool WaitFor(std::chrono::milliseconds timeout);

    // Waits until one of the events is signalled; returns its index, or -1 on timeout. When several are
    // signalled the lowest index wins, and only that one is consumed.
    [[nodiscard]] static int WaitAny(std::span<Event* const> events, std::chrono::milliseconds timeout);

private:
    struct Waiter
    {
        std::mutex mutex;
        std::condition_variable wake;
        bool woken = false;
    };

    // Consumes the signal if set (for auto-reset); caller holds mutex_.
    bool TakeLocked();
    void AddWaiter(const std::shared_ptr<Waiter>& waiter);
    void RemoveWaiter(const std::shared_ptr<Waiter>& waiter);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Reset reset_;
    bool signalled_;
    std::vector<std::shared_ptr<Waiter>> waiters_;
};

} // namespace fotorake
