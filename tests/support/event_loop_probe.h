#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include <QObject>
#include <QTimer>

namespace fotorake
{

// How late the event loop answers: a timer due every period notes, each time it fires, how long after
// its due time that was. A long handler on the GUI thread shows as one large lateness, a flood of small
// events as many.
class EventLoopProbe final : public QObject
{
public:
    explicit EventLoopProbe(std::chrono::milliseconds period = std::chrono::milliseconds(10),
                            QObject* parent = nullptr);

    void Start();
    void Stop();
    // Firings for which this holds are not counted (a modal dialog's own loop, for instance).
    void SetExcluded(std::function<bool()> excluded) { excluded_ = std::move(excluded); }

    [[nodiscard]] std::size_t Samples() const { return lateness_.size(); }
    // The lateness that this share (0 to 1) of the samples stay at or below; zero without samples.
    [[nodiscard]] std::chrono::microseconds Percentile(double share) const;
    [[nodiscard]] std::chrono::microseconds Maximum() const;

private:
    void Fire();
    void Arm(std::chrono::steady_clock::time_point from);

    std::chrono::milliseconds period_;
    QTimer timer_;
    std::chrono::steady_clock::time_point due_;
    std::function<bool()> excluded_;
    std::vector<std::chrono::microseconds> lateness_;
};

} // namespace fotorake
