#pragma once

#include <memory>

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

namespace fotorake
{

class DecoderPool;
class FrameSource;

// Plays an animation of any kind the picture kit plays (GIF, animated WebP, APNG, AVIF sequence; a still one
// of those as a single frame) into a surface that its owner (the preview pane or the full-screen viewer)
// paints. The frames are stepped by a single-shot timer on the GUI thread, so nothing draws into the surface
// while the owner paints it and nothing outlives Unload.
class AnimationPlayer final : public QObject
{
    Q_OBJECT
public:
    explicit AnimationPlayer(QObject* parent = nullptr);
    ~AnimationPlayer() override;

    // Reads the file and prepares the surface with its first frame; false for a file the kit does not play,
    // whose first frame cannot be read, or that is too large. A previous animation is unloaded first.
    bool LoadFromFile(const QString& path);
    bool Load(const QByteArray& data);
    // Shows the current frame and, with several frames, starts the animation; false when nothing is loaded.
    bool Draw();
    // Holds the animation at the frame shown.
    void Stop();
    void Unload();

    [[nodiscard]] QSize GetSize() const;
    [[nodiscard]] bool Loaded() const { return source_ != nullptr; }
    [[nodiscard]] bool Running() const { return timer_.isActive(); }
    [[nodiscard]] int FrameIndex() const;
    [[nodiscard]] int FrameCount() const;
    // How often the animation plays before it rests on its last frame; 0 is forever, and always for a GIF.
    [[nodiscard]] int LoopCount() const;
    // A later frame could not be read: the animation rests on the last good one.
    [[nodiscard]] bool Failed() const { return failed_; }
    // The surface, sharing the player's pixels: paint it at once, and never keep it past Load or Unload.
    [[nodiscard]] QImage Surface() const { return surface_; }

signals:
    // A frame was drawn into the surface; the owner repaints.
    void frameChanged();
    // A frame could not be read; the surface keeps the last good one.
    void playbackFailed();

private:
    void ShowNextFrame();
    void ScheduleNextFrame();
    void ComposeSurface();

    std::unique_ptr<DecoderPool> decoders_; // the frames' helper, before the source that holds it
    std::unique_ptr<FrameSource> source_;
    QImage surface_; // the canvas over the button face
    QTimer timer_;
    QElapsedTimer clock_; // since Draw
    qint64 dueMs_ = 0;    // when the frame shown was due
    int loops_ = 0;
    int playsDone_ = 0;
    bool failed_ = false;
};

} // namespace fotorake
