#pragma once

#include <csignal>

// Counts Ctrl-C presses (SIGINT) while it exists, instead of letting them end the program; the previous
// handling comes back at destruction. One at a time.
class InterruptCounter
{
public:
    InterruptCounter();
    ~InterruptCounter();
    InterruptCounter(const InterruptCounter&) = delete;
    InterruptCounter& operator=(const InterruptCounter&) = delete;

    [[nodiscard]] int Count() const;

private:
    struct sigaction previous_
    {
    };
};
