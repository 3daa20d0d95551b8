#include "ui/viewer/animation_player.h"

#include <algorithm>
#include <new>

#include <QFile>
#include <QGuiApplication>
#include <QPalette>

#include "picture/gif_composer.h"
#include "picture/picture_decoder.h"

AnimationPlayer::AnimationPlayer(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    // Frames are due at their delays to within a few milliseconds, not the coarse timer's 5 %.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AnimationPlayer::ShowNextFrame);
}

AnimationPlayer::~AnimationPlayer() = default;

bool AnimationPlayer::LoadFromFile(const QString& path)
{
    Unload();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || static_cast<std::uint64_t>(file.size()) > PictureDecoder::kMaxFileBytes)
        return false;
    return Load(file.readAll());
}

bool AnimationPlayer::Load(const QByteArray& data)
{
    Unload();
    try
    {
        if (animation_.Load({reinterpret_cast<const std::uint8_t*>(data.constData()),
                             static_cast<std::size_t>(data.size())}) != DecodeResult::Ok)
            return false;
        const QColor face = QGuiApplication::palette().color(QPalette::Button);
        composer_ =
            std::make_unique<GifComposer>(animation_, GifComposer::Colour{static_cast<std::uint8_t>(face.red()),
                                                                          static_cast<std::uint8_t>(face.green()),
                                                                          static_cast<std::uint8_t>(face.blue())});
    }
    catch (const std::bad_alloc&)
    {
        Unload();
        return false;
    }
    return true;
}

bool AnimationPlayer::Draw()
{
    if (!composer_)
        return false;
    emit frameChanged();
    if (animation_.Frames().size() > 1)
    {
        clock_.start();
        dueMs_ = 0;
        ScheduleNextFrame();
    }
    return true;
}

void AnimationPlayer::Stop()
{
    timer_.stop();
}

void AnimationPlayer::Unload()
{
    Stop();
    composer_.reset();
    animation_ = GifAnimation();
}

QSize AnimationPlayer::GetSize() const
{
    return composer_ ? QSize(animation_.ScreenWidth(), animation_.ScreenHeight()) : QSize();
}

int AnimationPlayer::FrameIndex() const
{
    return composer_ ? composer_->FrameIndex() : 0;
}

QImage AnimationPlayer::Surface() const
{
    if (!composer_)
        return {};
    const BgraBitmap& surface = composer_->Surface();
    // Blue, green, red, opaque in memory is what RGB32 holds on a little-endian machine.
    return QImage(surface.Bytes().data(), surface.Width(), surface.Height(), static_cast<qsizetype>(surface.Stride()),
                  QImage::Format_RGB32);
}

void AnimationPlayer::ShowNextFrame()
{
    composer_->Advance();
    emit frameChanged();
    ScheduleNextFrame();
}

void AnimationPlayer::ScheduleNextFrame()
{
    // Frames keep to the file's timeline: a frame shown late shortens the next wait, so lateness does not
    // add up over the animation. After a stall longer than a frame the timeline starts afresh.
    const qint64 now = clock_.elapsed();
    const int duration = composer_->FrameDurationMs();
    dueMs_ = now - dueMs_ > duration ? now + duration : dueMs_ + duration;
    timer_.start(static_cast<int>(std::max<qint64>(dueMs_ - now, 0)));
}
