/*
 * Turns the run's reports into queued calls on the Qt event loop. Connection status is merged per
 * connection under lock_: the newest text and percent overwrite the stored ones, and at most one
 * delivery per connection waits in the queue at a time. Every queued call goes through Deliver,
 * which runs it at once or, between Hold and Release, keeps it to run later in arrival order.
 */
#include "ui/run/gui_run_observer.h"

#include <QImage>

#include "model/picture_record.h"
#include "picture/thumbnail_bitmap.h"
#include "ui/app/bgra_image.h"
#include "ui/app/core_text.h"

namespace fotorake
{

GuiRunObserver::GuiRunObserver(QObject& gui, PictureHandler handler) : gui_(gui), handler_(std::move(handler)) {}

void GuiRunObserver::ConnectionStatus(int connection, std::string_view text, std::optional<int> percent)
{
    // Negative connection numbers are ignored because they cannot index latest_.
    if (connection < 0)
        return;
    {
        std::lock_guard lock(lock_);
        if (static_cast<std::size_t>(connection) >= latest_.size())
            latest_.resize(static_cast<std::size_t>(connection) + 1);
        Latest& latest = latest_[static_cast<std::size_t>(connection)];
        latest.text.assign(text);
        latest.percent = percent;
        // A delivery is already queued for this connection and will read this newer text when it
        // runs.
        if (latest.pending)
            return;
        latest.pending = true;
        ++pending_;
    }
    Post([this, connection] { DeliverStatus(connection); });
}

void GuiRunObserver::Post(std::function<void()> delivery, QObject* context)
{
    QMetaObject::invokeMethod(
        context != nullptr ? context : this, [this, delivery = std::move(delivery)] { Deliver(delivery); },
        Qt::QueuedConnection);
}

void GuiRunObserver::Deliver(std::function<void()> delivery)
{
    if (held_)
        heldReports_.push_back(std::move(delivery));
    else
        delivery();
}

void GuiRunObserver::Hold()
{
    held_ = true;
}

void GuiRunObserver::Release()
{
    held_ = false;
    // The list is moved out first, so the loop walks a list that no report run inside it can
    // change.
    auto reports = std::move(heldReports_);
    heldReports_.clear();
    for (const auto& report : reports)
        report();
}

void GuiRunObserver::DeliverStatus(int connection)
{
    QString text;
    int percent = -1;
    {
        std::lock_guard lock(lock_);
        Latest& latest = latest_[static_cast<std::size_t>(connection)];
        latest.pending = false;
        --pending_;
        text = CoreText(latest.text);
        // A missing percent reaches the signal as -1.
        percent = latest.percent.value_or(-1);
    }
    emit connectionChanged(connection, text, percent);
}

// This is the number of connections whose status is queued but not yet delivered.
int GuiRunObserver::PendingUpdates() const
{
    std::lock_guard lock(lock_);
    return pending_;
}

void GuiRunObserver::PictureAdded(const PictureRecord& picture, const ThumbnailBitmap* thumbnail)
{
    // The thumbnail is the worker's and is overwritten by its next picture: the queued call keeps a copy.
    QImage image = thumbnail != nullptr ? BgraImage(thumbnail->bitmap) : QImage();
    // The handler is copied into the call, and the call is queued with gui_ as its context rather
    // than this observer.
    Post([handler = handler_, picture, image = std::move(image)] { handler(picture, image); }, &gui_);
}

void GuiRunObserver::RunMessage(std::string_view text)
{
    Post([this, shown = CoreText(text)] { emit runMessage(shown); });
}

void GuiRunObserver::RunEnded()
{
    Post([this] { emit runEnded(); });
}

} // namespace fotorake
