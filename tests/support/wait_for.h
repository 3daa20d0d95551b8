#pragma once

#include <chrono>
#include <thread>

namespace fotorake
{

// Polls a condition until it holds or the deadline passes; tests use it instead of fixed sleeps.
template <typename Predicate>
[[nodiscard]] bool WaitFor(Predicate predicate, std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace fotorake
