#include "ui/run/gui_run_observer.h"

#include <QImage>

#include "model/picture_record.h"
#include "picture/thumbnail_bitmap.h"
#include "ui/app/bgra_image.h"

GuiRunObserver::GuiRunObserver(QObject& gui, PictureHandler handler) : gui_(gui), handler_(std::move(handler)) {}

void GuiRunObserver::ConnectionStatus(int connection, std::string_view text, std::optional<int> percent)
{
    if (connection < 0)
        return;
    {
        std::lock_guard lock(lock_);
        if (static_cast<std::size_t>(connection) >= latest_.size())
            latest_.resize(static_cast<std::size_t>(connection) + 1);
        Latest& latest = latest_[static_cast<std::size_t>(connection)];
        latest.text.assign(text);
        latest.percent = percent;
        if (latest.pending)
            return;
        latest.pending = true;
        ++pending_;
    }
    QMetaObject::invokeMethod(
        this, [this, connection] { DeliverStatus(connection); }, Qt::QueuedConnection);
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
        text = QString::fromStdString(latest.text);
        percent = latest.percent.value_or(-1);
    }
    emit connectionChanged(connection, text, percent);
}

int GuiRunObserver::PendingUpdates() const
{
    std::lock_guard lock(lock_);
    return pending_;
}

void GuiRunObserver::PictureAdded(const PictureRecord& picture, const ThumbnailBitmap* thumbnail)
{
    // The thumbnail is the worker's and is overwritten by its next picture: the queued call keeps a copy.
    QImage image = thumbnail != nullptr ? BgraImage(thumbnail->bitmap) : QImage();
    QMetaObject::invokeMethod(
        &gui_, [handler = handler_, picture, image = std::move(image)] { handler(picture, image); },
        Qt::QueuedConnection);
}

void GuiRunObserver::RunMessage(std::string_view text)
{
    QMetaObject::invokeMethod(
        this,
        [this, shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))] { emit runMessage(shown); },
        Qt::QueuedConnection);
}

void GuiRunObserver::RunEnded()
{
    QMetaObject::invokeMethod(
        this, [this] { emit runEnded(); }, Qt::QueuedConnection);
}
