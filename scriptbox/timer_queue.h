#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include <QJSValue>
#include <QJSValueList>

namespace fotorake
{

// A page's timers on a clock of its own: the next one due runs at once, so a page that waits five
// seconds before it navigates costs no waiting. Timers due after one minute of page time, or past
// a thousand runs, are left unrun: a repeating timer would otherwise fill the whole budget.
struct PageTimer
{
    int id = 0;
    bool repeat = false;
    double interval = 0;
    QJSValue callback; // a function, or code as a string
    QJSValueList arguments;
};

class TimerQueue
{
public:
    static constexpr double kHorizonMs = 60'000;
    static constexpr int kMaxRuns = 1'000;

    int Add(const QJSValue& callback, double delayMs, bool repeat, const QJSValueList& arguments);
    void Clear(int id);
    // The next timer to run, with the page clock moved to its time; a repeating one stays scheduled.
    [[nodiscard]] std::optional<PageTimer> TakeNext();
    // Drops every timer (their callbacks must go before the engine that made them).
    void Reset();

private:
    using Key = std::pair<double, std::uint64_t>; // due time, order of scheduling
    void Schedule(PageTimer timer, double due);

    std::map<Key, PageTimer> timers_;
    std::unordered_map<int, Key> keys_;
    double now_ = 0;
    std::uint64_t order_ = 0;
    int nextId_ = 1;
    int runs_ = 0;
};

} // namespace fotorake
