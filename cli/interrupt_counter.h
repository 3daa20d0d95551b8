#pragma once

#include <csignal>
#include <iterator>

namespace fotorake
{

// Counts Ctrl-C presses (SIGINT) while it exists, instead of letting them end the program; SIGTERM and
// SIGHUP count as presses too, so that `timeout`, a closed terminal or a service manager pause a run
// (its state saved) instead of killing it. The previous handling comes back at destruction. One at a time.
class InterruptCounter
{
public:
    InterruptCounter();
    ~InterruptCounter();
    InterruptCounter(const InterruptCounter&) = delete;
    InterruptCounter& operator=(const InterruptCounter&) = delete;

    [[nodiscard]] int Count() const;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[std::size(kSignals)]{};
};

} // namespace fotorake
