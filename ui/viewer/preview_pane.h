#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "picture/bgra_bitmap.h"
#include "picture/decoder_pool.h"
#include "picture/decoder_program.h"
#include "ui/app/background_work.h"
#include "ui/viewer/animation_player.h"

class QPainter;

namespace fotorake
{

class FullScreenViewer;
class ThumbnailBitmap;

// A still picture for the pane: the full picture, shared with the jobs that scale it, and its copy
// scaled to the pane.
struct PreviewStill
{
    std::shared_ptr<const BgraBitmap> full;
    BgraBitmap preview;
    std::shared_ptr<const BgraBitmap> viewer; // scaled for the viewer that was on; none when it was off
    bool decoded = false;                     // false for the thumbnail shown while the picture decodes
};

// The "Preview Window" pane: the current picture of the picture views, scaled down to fit. A GIF, and an
// animated WebP, APNG or AVIF, plays through the player; any other picture shows its thumbnail enlarged at
// once and then the picture itself, decoded and scaled in the background. A newer picture or size supersedes
// the work for the older one, so its results never arrive.
class PreviewPane final : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPane(QWidget* parent = nullptr);
    ~PreviewPane() override;

    // The full-screen viewer that shows what the pane shows; a double-click on the picture turns it on.
    void AttachViewer(FullScreenViewer* viewer);

    // An empty path shows nothing. A path ending in ".gif", lower case, goes to the player, and so does a file
    // whose header says it is one of the other animations.
    void ShowPicture(const QString& path, const ThumbnailBitmap* thumbnail);

    [[nodiscard]] const QString& PicturePath() const { return picturePath_; }
    [[nodiscard]] bool HasPicture() const { return !picturePath_.isEmpty(); }
    [[nodiscard]] bool StillShown() const { return still_ != nullptr; }
    [[nodiscard]] bool AnimationShown() const { return animationShown_; }
    // Nothing could read the picture; the pane says so.
    [[nodiscard]] bool Undecodable() const { return undecodable_; }
    // What the pane says of a picture it cannot show, or of an animation that broke off; empty otherwise.
    [[nodiscard]] QString FailureShown() const;
    // The still picture as shown, and at full size (none until decoded, or for an animation).
    [[nodiscard]] const BgraBitmap* PreviewPicture() const { return still_ ? &still_->preview : nullptr; }
    [[nodiscard]] std::shared_ptr<const BgraBitmap> FullPicture() const { return still_ ? still_->full : nullptr; }
    [[nodiscard]] AnimationPlayer& Player() { return player_; }
    // Waits for the decoding and scaling jobs; for tests and shutdown.
    void WaitForJobs();

signals:
    // The picture that the shell and wallpaper commands act on changed (empty: none).
    void shownPictureChanged(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void StartDecode();
    void StartJob(std::function<std::shared_ptr<PreviewStill>()> job);
    void AcceptStill(const std::shared_ptr<PreviewStill>& still);
    void Refit();
    void DrawFailure(QPainter& painter, Qt::Alignment alignment) const;
    // Repaints the pane and gives the viewer the pane's failure text, after anything that may change it.
    void FailureMayHaveChanged();

    QString picturePath_;
    bool animationShown_ = false;
    bool undecodable_ = false;
    std::shared_ptr<PreviewStill> still_;
    QPointer<FullScreenViewer> viewer_; // owned by the main window
    AnimationPlayer player_;
    QTimer refitTimer_;
    // The pane's decoder helper, kept warm from picture to picture.
    DecoderPool decoders_{DecoderPoolOptions{DecoderProgram()}};
    // One job at a time: a newer picture replaces the queued ones instead of waiting behind them.
    BackgroundWork jobs_{1}; // last: its jobs end before the members above go
};

} // namespace fotorake
