#pragma once

#include <memory>

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include "picture/gif_animation.h"

class GifComposer;

// Plays a GIF file, animated or not, into a surface that its owner (the preview pane or the full-screen
// viewer) paints. The frames are stepped by a single-shot timer on the GUI thread, so nothing draws into
// the surface while the owner paints it and nothing outlives Unload.
class AnimationPlayer final : public QObject
{
    Q_OBJECT
public:
    explicit AnimationPlayer(QObject* parent = nullptr);
    ~AnimationPlayer() override;

    // Reads the GIF and prepares the surface with its first frame; false for a file that is not a GIF with
    // at least one readable frame, or that is too large. A previous GIF is unloaded first.
    bool LoadFromFile(const QString& path);
    bool Load(const QByteArray& data);
    // Shows the current frame and, with several frames, starts the animation; false when nothing is loaded.
    bool Draw();
    // Holds the animation at the frame shown.
    void Stop();
    void Unload();

    [[nodiscard]] QSize GetSize() const;
    [[nodiscard]] bool Loaded() const { return composer_ != nullptr; }
    [[nodiscard]] bool Running() const { return timer_.isActive(); }
    [[nodiscard]] int FrameIndex() const;
    // The surface, sharing the player's pixels: paint it at once, and never keep it past Load or Unload.
    [[nodiscard]] QImage Surface() const;

signals:
    // A frame was drawn into the surface; the owner repaints.
    void frameChanged();

private:
    void ShowNextFrame();
    void ScheduleNextFrame();

    GifAnimation animation_;
    std::unique_ptr<GifComposer> composer_;
    QTimer timer_;
    QElapsedTimer clock_; // since Draw
    qint64 dueMs_ = 0;    // when the frame shown was due
};
