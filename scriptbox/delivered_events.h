#pragma once

#include <cstdint>
#include <functional>

#include <QCoreApplication>
#include <QObject>

namespace fotorake
{

// Counts the events the application delivers while it is alive: the engine queues promise reactions as
// posted events, so a pass of delivery that delivered nothing means every reaction has run. Once `closed`
// says so, events are dropped instead: a reaction run after the watchdog interrupted the engine crashes
// this engine, and one pass of delivery may hold thousands of reactions that outlast the budget.
class DeliveredEvents final : public QObject
{
public:
    DeliveredEvents()
    {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->installEventFilter(this);
    }
    ~DeliveredEvents() override
    {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeEventFilter(this);
    }
    DeliveredEvents(const DeliveredEvents&) = delete;
    DeliveredEvents& operator=(const DeliveredEvents&) = delete;

    bool eventFilter(QObject*, QEvent*) override
    {
        ++count;
        return closed && closed();
    }

    std::uint64_t count = 0;
    std::function<bool()> closed;
};

} // namespace fotorake
