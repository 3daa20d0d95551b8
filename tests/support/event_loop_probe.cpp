#include "tests/support/event_loop_probe.h"

#include <algorithm>
#include <cmath>

namespace fotorake
{

EventLoopProbe::EventLoopProbe(std::chrono::milliseconds period, QObject* parent) : QObject(parent), period_(period)
{
    // A precise single shot, armed again at each firing: the next due time starts from when the loop
    // answered, so one long block counts once and is not followed by a burst of catch-up firings.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &EventLoopProbe::Fire);
}

void EventLoopProbe::Start()
{
    lateness_.clear();
    Arm(std::chrono::steady_clock::now());
}

void EventLoopProbe::Stop()
{
    timer_.stop();
}

void EventLoopProbe::Arm(std::chrono::steady_clock::time_point from)
{
    due_ = from + period_;
    timer_.start(period_);
}

void EventLoopProbe::Fire()
{
    const auto now = std::chrono::steady_clock::now();
    if (!excluded_ || !excluded_())
        lateness_.push_back(
            std::max(std::chrono::duration_cast<std::chrono::microseconds>(now - due_), std::chrono::microseconds(0)));
    Arm(now);
}

std::chrono::microseconds EventLoopProbe::Percentile(double share) const
{
    if (lateness_.empty())
        return {};
    std::vector<std::chrono::microseconds> sorted = lateness_;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest sample with at least this share of the samples at or below it.
    const auto rank =
        static_cast<std::size_t>(std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(sorted.size())));
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

std::chrono::microseconds EventLoopProbe::Maximum() const
{
    return lateness_.empty() ? std::chrono::microseconds{} : *std::max_element(lateness_.begin(), lateness_.end());
}

} // namespace fotorake
