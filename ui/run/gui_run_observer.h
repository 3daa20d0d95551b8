#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>

#include "engine/run_observer.h"

namespace fotorake
{

// The desktop program's side of a run. Every call from the run's threads is carried to the GUI thread:
// a connection's status is kept under a lock and posted only when no update of that connection is
// waiting (workers report every piece received; one by one they would flood the queue), and a recorded
// picture, messages and the end of the run are queued. No worker ever waits for the GUI thread. While the
// window starts a run, reports are held and then delivered in order, so none arrives before the window
// knows that the run is on.
class GuiRunObserver final : public QObject, public RunObserver
{
    Q_OBJECT
public:
    // Shows a picture the run recorded; the image is null when the picture has no thumbnail.
    using PictureHandler = std::function<void(const PictureRecord& picture, const QImage& thumbnail)>;

    // The handler runs on the thread of `gui`, which must outlive every run.
    GuiRunObserver(QObject& gui, PictureHandler handler);

    void ConnectionStatus(int connection, std::string_view text, std::optional<int> percent) override;
    void PictureAdded(const PictureRecord& picture, const ThumbnailBitmap* thumbnail) override;
    void RunMessage(std::string_view text) override;
    void RunEnded() override;

    // Status updates posted and not yet delivered: at most one per connection.
    [[nodiscard]] int PendingUpdates() const;

    // GUI thread: reports arriving from now on wait until Release, which delivers them in order.
    void Hold();
    void Release();

signals:
    // percent is -1 when the text has none.
    void connectionChanged(int connection, const QString& text, int percent);
    void runMessage(const QString& text);
    void runEnded();

private:
    struct Latest
    {
        std::string text;
        std::optional<int> percent;
        bool pending = false;
    };

    void DeliverStatus(int connection);
    // GUI thread: runs the delivery now, or after Release while held.
    void Deliver(std::function<void()> delivery);
    // Any thread: queues a delivery for the GUI thread, dropped once the context (by default this) is gone.
    void Post(std::function<void()> delivery, QObject* context = nullptr);

    QObject& gui_;
    PictureHandler handler_;
    mutable std::mutex lock_;
    std::vector<Latest> latest_;
    int pending_ = 0;
    bool held_ = false;
    std::vector<std::function<void()>> heldReports_;
};

} // namespace fotorake
