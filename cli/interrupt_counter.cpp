/*
 * Installs a counting handler for SIGINT, SIGTERM and SIGHUP at construction and saves each prior
 * action for the destructor to restore; Count reads the shared counter that the handler raises.
 */
#include "cli/interrupt_counter.h"

namespace fotorake
{

namespace
{
volatile std::sig_atomic_t interrupts = 0;

void CountInterrupt(int /*signal*/)
{
    interrupts = interrupts + 1;
}
} // namespace

InterruptCounter::InterruptCounter()
{
    interrupts = 0;
    struct sigaction counting
    {
    };
    counting.sa_handler = CountInterrupt;
    sigemptyset(&counting.sa_mask);
    // SA_RESTART resumes system calls that a press interrupts, instead of letting them fail.
    counting.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &counting, &previous_[i]);
}

InterruptCounter::~InterruptCounter()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
}

int InterruptCounter::Count() const
{
    return interrupts;
}

} // namespace fotorake
