#pragma once

#include <QAbstractEventDispatcher>

namespace fotorake
{

// The helper's event dispatcher: it never waits and never wakes. The helper runs no event loop; the only
// events are the engine's posted promise reactions, which a document's run delivers itself. The stock
// dispatcher would wake a loop by writing to an event descriptor, a call the helper's filter refuses.
class StillEventDispatcher final : public QAbstractEventDispatcher
{
public:
    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject*) override { return false; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override {}
    void interrupt() override {}
};

} // namespace fotorake
