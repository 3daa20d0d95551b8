#include "scriptbox/timer_queue.h"

#include <cmath>

namespace fotorake
{

int TimerQueue::Add(const QJSValue& callback, double delayMs, bool repeat, const QJSValueList& arguments)
{
    const double delay = std::isfinite(delayMs) && delayMs > 0 ? delayMs : 0;
    PageTimer timer{nextId_++, repeat, delay, callback, arguments};
    const int id = timer.id;
    Schedule(std::move(timer), now_ + delay);
    return id;
}

void TimerQueue::Clear(int id)
{
    const auto found = keys_.find(id);
    if (found == keys_.end())
        return;
    timers_.erase(found->second);
    keys_.erase(found);
}

std::optional<PageTimer> TimerQueue::TakeNext()
{
    if (timers_.empty() || runs_ >= kMaxRuns || timers_.begin()->first.first > kHorizonMs)
        return std::nullopt;
    auto node = timers_.extract(timers_.begin());
    PageTimer timer = std::move(node.mapped());
    keys_.erase(timer.id);
    now_ = node.key().first;
    ++runs_;
    // A repeating timer keeps its place in the queue for its next run; at least a millisecond on, so
    // that the page clock always moves.
    if (timer.repeat)
        Schedule(timer, now_ + std::max(timer.interval, 1.0));
    return timer;
}

void TimerQueue::Reset()
{
    timers_.clear();
    keys_.clear();
}

void TimerQueue::Schedule(PageTimer timer, double due)
{
    const Key key{due, order_++};
    keys_[timer.id] = key;
    timers_.emplace(key, std::move(timer));
}

} // namespace fotorake
