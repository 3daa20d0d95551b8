#include "ui/viewer/animation_player.h"

#include <algorithm>
#include <new>

#include <QFile>
#include <QGuiApplication>
#include <QPalette>

#include "picture/confined_animation.h"
#include "picture/decoder_program.h"
#include "picture/picture_decoder.h"

namespace fotorake
{

AnimationPlayer::AnimationPlayer(QObject* parent)
    : QObject(parent), decoders_(std::make_unique<DecoderPool>(DecoderPoolOptions{DecoderProgram()}))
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
        std::unique_ptr<FrameSource> source;
        if (OpenConfinedAnimation(
                {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())},
                kMaxPicturePixels, *decoders_, source) != DecodeResult::Ok ||
            source->Advance() != DecodeResult::Ok)
            return false;
        source_ = std::move(source);
        // A GIF plays round for as long as it is shown, whatever its loop block says, as it always has here.
        const bool gif = DetectPictureFormat({reinterpret_cast<const std::uint8_t*>(data.constData()),
                                              static_cast<std::size_t>(data.size())}) == PictureFormat::Gif;
        loops_ = gif ? 0 : source_->LoopCount();
        surface_ = QImage(source_->CanvasWidth(), source_->CanvasHeight(), QImage::Format_RGB32);
        if (surface_.isNull())
            throw std::bad_alloc();
        ComposeSurface();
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
    if (!source_)
        return false;
    emit frameChanged();
    if (source_->FrameCount() > 1 && !failed_)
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
    source_.reset();
    surface_ = QImage();
    loops_ = 0;
    playsDone_ = 0;
    failed_ = false;
}

QSize AnimationPlayer::GetSize() const
{
    return source_ ? surface_.size() : QSize();
}

int AnimationPlayer::FrameIndex() const
{
    return source_ ? source_->FrameIndex() : 0;
}

int AnimationPlayer::FrameCount() const
{
    return source_ ? source_->FrameCount() : 0;
}

int AnimationPlayer::LoopCount() const
{
    return source_ ? loops_ : 0;
}

void AnimationPlayer::ComposeSurface()
{
    // The canvas holds straight alpha (transparent where nothing was drawn); the surface shows it over the
    // button face, the colour the pane has around a picture.
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    const int faceRgb[3] = {face.blue(), face.green(), face.red()};
    const BgraBitmap& canvas = source_->Canvas();
    for (int y = 0; y < canvas.Height(); ++y)
    {
        const std::uint8_t* from = canvas.Row(y);
        auto* to = surface_.scanLine(y);
        for (int x = 0; x < canvas.Width(); ++x, from += 4, to += 4)
        {
            const int alpha = from[3];
            for (int channel = 0; channel < 3; ++channel)
            {
                // Most pixels are opaque or clear: no arithmetic for them.
                if (alpha == 255)
                    to[channel] = from[channel];
                else if (alpha == 0)
                    to[channel] = static_cast<std::uint8_t>(faceRgb[channel]);
                else
                    to[channel] = static_cast<std::uint8_t>(
                        (from[channel] * alpha + faceRgb[channel] * (255 - alpha) + 127) / 255);
            }
            to[3] = 255;
        }
    }
}

void AnimationPlayer::ShowNextFrame()
{
    const bool lastFrame = source_->FrameIndex() + 1 >= source_->FrameCount();
    if (lastFrame && loops_ > 0 && ++playsDone_ >= loops_)
        return; // played as often as the file asks: rests on its last frame
    try
    {
        if (source_->Advance() == DecodeResult::Ok)
        {
            ComposeSurface();
            emit frameChanged();
            ScheduleNextFrame();
            return;
        }
    }
    catch (const std::bad_alloc&)
    {
        // no room for the frame: the animation rests, as on a frame that cannot be read
    }
    failed_ = true;
    emit playbackFailed();
}

void AnimationPlayer::ScheduleNextFrame()
{
    // Frames keep to the file's timeline: a frame shown late shortens the next wait, so lateness does not
    // add up over the animation. After a stall longer than a frame the timeline starts afresh.
    const qint64 now = clock_.elapsed();
    const int duration = source_->FrameDurationMs();
    dueMs_ = now - dueMs_ > duration ? now + duration : dueMs_ + duration;
    timer_.start(static_cast<int>(std::max<qint64>(dueMs_ - now, 0)));
}

} // namespace fotorake
