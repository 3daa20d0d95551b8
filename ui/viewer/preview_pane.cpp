/*
 * Shows one picture in the pane, either as an animation drawn by the player or as a still scaled
 * in the background. ShowPicture clears the previous state and tries the player first. Otherwise
 * it shows a quick still made from the thumbnail and calls StartDecode. Decode and refit jobs go
 * through StartJob on jobs_, each queued after a Supersede, and their results land in AcceptStill.
 * A resize restarts a single-shot timer whose Refit rescales the already decoded picture. Every
 * change of state ends in FailureMayHaveChanged, so the attached viewer's failure text follows the
 * pane's.
 */
#include "ui/viewer/preview_pane.h"

#include <QMouseEvent>
#include <QPainter>

#include "picture/box_filter.h"
#include "picture/confined_decoder.h"
#include "picture/thumbnail_bitmap.h"
#include "picture/thumbnail_size.h"
#include "ui/app/bgra_image.h"
#include "ui/viewer/animated_file.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/preview_fit.h"

namespace fotorake
{

namespace
{
// A drag of the dock's edge resizes many times a second; the picture is scaled once it rests.
constexpr int kRefitDelayMs = 60;

// Scales the picture to the area by the pane's fitting rule; a picture that fits is copied as it is.
BgraBitmap FitToArea(const BgraBitmap& picture, PictureSize fullSize, QSize area)
{
    // The target comes from the picture's full dimensions, but the test below compares it with the
    // bitmap actually held.
    const PictureSize size = PaneFitSize(fullSize.width, fullSize.height, area.width(), area.height());
    // Matching sizes return a copy of the bitmap instead of resampling it.
    if (size.width == picture.Width() && size.height == picture.Height())
        return picture;
    BgraBitmap fitted;
    BoxResize(picture, size.width, size.height, fitted);
    return fitted;
}

} // namespace

PreviewPane::PreviewPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewPane"));
    setAccessibleName(tr("Preview Window"));
    setMinimumSize(120, 120);
    // Each resize restarts this single-shot timer, so Refit runs once, after resizing has been
    // quiet for the delay.
    refitTimer_.setSingleShot(true);
    refitTimer_.setInterval(kRefitDelayMs);
    connect(&refitTimer_, &QTimer::timeout, this, &PreviewPane::Refit);
    connect(&player_, &AnimationPlayer::frameChanged, this, qOverload<>(&QWidget::update));
    // A broken animation changes the failure text, so both the pane and the viewer have to hear of
    // it.
    connect(&player_, &AnimationPlayer::playbackFailed, this, &PreviewPane::FailureMayHaveChanged);
}

PreviewPane::~PreviewPane()
{
    // The pane goes with the main window, and the views that feed the viewer may be gone already.
    if (FullScreenViewer* viewer = viewer_.data(); viewer != nullptr)
    {
        viewer->SetSource(nullptr);
        viewer->SetStillPicture(nullptr); // lets go of the player too
    }
    // Superseding before waiting keeps results of outstanding work from reaching a pane that is
    // being torn down. Waiting lets a running job finish while decoders_ and the other members
    // still exist.
    player_.Unload();
    jobs_.Supersede();
    jobs_.WaitForDone();
}

void PreviewPane::AttachViewer(FullScreenViewer* viewer)
{
    viewer_ = viewer;
    // A newly attached viewer gets the current failure text at once instead of waiting for the
    // next change.
    FailureMayHaveChanged();
}

void PreviewPane::WaitForJobs()
{
    jobs_.WaitForDone();
}

void PreviewPane::ShowPicture(const QString& path, const ThumbnailBitmap* thumbnail)
{
    // Supersede comes first so that a late decode or refit result for the previous path cannot
    // replace the new picture. The timer is stopped so that no Refit runs against stale state.
    jobs_.Supersede();
    refitTimer_.stop();
    player_.Unload();
    animationShown_ = false;
    undecodable_ = false;
    still_.reset();
    if (viewer_ != nullptr)
        viewer_->SetStillPicture(nullptr);
    // The signal fires only on a real change of path; showing the same path again decodes afresh
    // but emits nothing.
    const bool changed = path != picturePath_;
    picturePath_ = path;
    FailureMayHaveChanged();
    if (changed)
        emit shownPictureChanged(path);
    if (path.isEmpty())
        return;

    // If the player rejects the file, control falls through and the file is decoded as a still.
    if (GoesToPlayer(path) && player_.LoadFromFile(path))
    {
        animationShown_ = true;
        if (viewer_ != nullptr)
            viewer_->SetAnimationPlayer(&player_);
        player_.Draw();
        return;
    }
    const QSize area = size();
    // Without a usable thumbnail there is no quick view, and the pane stays dark until the decode
    // arrives.
    if (thumbnail != nullptr && !thumbnail->bitmap.Empty() && thumbnail->fullWidth > 0 && thumbnail->fullHeight > 0)
    {
        // The thumbnail enlarged to the size the picture will have, as a first view while it decodes.
        auto quick = std::make_shared<PreviewStill>();
        // The viewer gets the small thumbnail bitmap as its full picture, with the real size
        // passed alongside.
        quick->full = std::make_shared<const BgraBitmap>(thumbnail->bitmap);
        const PictureSize fitted =
            PaneFitSize(thumbnail->fullWidth, thumbnail->fullHeight, area.width(), area.height());
        // Example: a 4000x3000 picture in a 400x300 pane gives fitted 400x300, so the thumbnail is
        // resampled to that size. An 800x600 picture in a 1024x768 pane fits, and the bitmap is
        // used as it is.
        const bool fits = fitted.width == thumbnail->fullWidth && fitted.height == thumbnail->fullHeight;
        if (fits)
            quick->preview = thumbnail->bitmap;
        else
            BoxResize(thumbnail->bitmap, fitted.width, fitted.height, quick->preview);
        still_ = std::move(quick);
        if (viewer_ != nullptr)
            viewer_->SetStillPicture(still_->full, QSize(thumbnail->fullWidth, thumbnail->fullHeight));
    }
    StartDecode();
}

void PreviewPane::StartDecode()
{
    jobs_.Supersede();
    const std::string file = picturePath_.toStdString();
    const QSize area = size();
    // The viewer's scaling of a large picture would hold the GUI thread up; it is done here while the viewer is on.
    const FullScreenViewer* viewer = viewer_.data();
    // An empty draw box means the viewer is off, and then no viewer copy is made.
    const QSize drawBox = viewer != nullptr && viewer->FullScreenOn() ? viewer->DrawBox() : QSize();
    // Everything the job uses is captured by value except the decoder pool, which lives in this
    // pane and is declared before jobs_.
    StartJob(
        [file, area, drawBox, decoders = &decoders_]() -> std::shared_ptr<PreviewStill>
        {
            ConfinedDecoder decoder(decoders);
            DecodedPicture picture;
            // A null result becomes undecodable_ in AcceptStill.
            if (decoder.DecodeFile(file, {}, picture) != DecodeResult::Ok)
                return nullptr;
            auto still = std::make_shared<PreviewStill>();
            still->preview = FitToArea(picture.bitmap, {picture.fullWidth, picture.fullHeight}, area);
            const PictureSize drawn =
                ThumbnailSize(picture.bitmap.Width(), picture.bitmap.Height(), drawBox.width(), drawBox.height());
            // Example: a 6000x4000 bitmap in a 1920x1080 box becomes 1620x1080. A bitmap already
            // inside the box gets no viewer copy.
            if (!drawBox.isEmpty() &&
                (drawn.width != picture.bitmap.Width() || drawn.height != picture.bitmap.Height()))
            {
                auto scaled = std::make_shared<BgraBitmap>();
                BoxResize(picture.bitmap, drawn.width, drawn.height, *scaled);
                still->viewer = std::move(scaled);
            }
            // The move has to come after both scalings, since they still read picture.bitmap.
            still->full = std::make_shared<const BgraBitmap>(std::move(picture.bitmap));
            // Marks the still as decoded, so a later Refit rescales it instead of decoding the
            // file again.
            still->decoded = true;
            return still;
        });
}

void PreviewPane::StartJob(std::function<std::shared_ptr<PreviewStill>()> job)
{
    jobs_.Run(
        [job = std::move(job)]() -> std::shared_ptr<PreviewStill>
        {
            // Running out of memory on a huge picture yields a null still instead of escaping the
            // job.
            try
            {
                return job();
            }
            catch (const std::bad_alloc&)
            {
                return nullptr; // shown as undecodable
            }
        },
        [this](const std::shared_ptr<PreviewStill>& still) { AcceptStill(still); });
}

void PreviewPane::AcceptStill(const std::shared_ptr<PreviewStill>& still)
{
    // A refit result shares the same full bitmap, so it counts as new only when the stills differ
    // in that pointer or when either one is null.
    const bool newPicture = !still_ || !still || still_->full != still->full;
    still_ = still;
    undecodable_ = still == nullptr;
    // The viewer gets the decoded picture once; a refit for the pane brings nothing new to it.
    if (viewer_ != nullptr && newPicture)
        viewer_->SetStillPicture(still ? still->full : nullptr, {}, still ? still->viewer : nullptr);
    FailureMayHaveChanged();
}

void PreviewPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only stills are refitted; an animation is scaled while it is painted.
    if (!picturePath_.isEmpty() && !animationShown_)
        refitTimer_.start();
}

void PreviewPane::Refit()
{
    if (picturePath_.isEmpty() || animationShown_ || undecodable_)
        return;
    // With only the thumbnail still, or none, a decode is still under way for the old size, so a
    // new decode is started for the current size.
    if (!still_ || !still_->decoded)
    {
        StartDecode(); // the decode under way was for the old size
        return;
    }
    jobs_.Supersede();
    // Sharing the full bitmap avoids copying it into the job and lets AcceptStill see that the
    // picture is unchanged.
    const std::shared_ptr<const BgraBitmap> full = still_->full;
    const QSize area = size();
    StartJob(
        [full, area]
        {
            auto still = std::make_shared<PreviewStill>();
            still->full = full;
            still->preview = FitToArea(*full, {full->Width(), full->Height()}, area);
            still->decoded = true;
            return still;
        });
}

void PreviewPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (animationShown_)
    {
        const QImage surface = player_.Surface();
        if (surface.width() <= width() && surface.height() <= height())
        {
            painter.drawImage((width() - surface.width()) / 2, (height() - surface.height()) / 2, surface);
        }
        else
        {
            // Larger than the pane: stretched down, one pixel in from the centred place and one pixel smaller.
            const PictureSize fitted = PaneFitSize(surface.width(), surface.height(), width(), height());
            // Example: a 600x400 frame in a 300x200 pane fits to 300x200, giving the target
            // rectangle (1, 1, 299, 199).
            const QRect target((width() - fitted.width) / 2 + 1, (height() - fitted.height) / 2 + 1,
                               std::max(fitted.width - 1, 1), std::max(fitted.height - 1, 1));
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, surface);
        }
        if (player_.Failed())
            DrawFailure(painter, Qt::AlignBottom | Qt::AlignHCenter);
        return;
    }
    if (still_)
    {
        // Transparent parts (an SVG's, a PNG's) show the button face, as an animation's do.
        const BgraBitmap& preview = still_->preview;
        const QRect target((width() - preview.Width()) / 2, (height() - preview.Height()) / 2, preview.Width(),
                           preview.Height());
        // The button colour fills only the picture's rectangle, not the whole pane.
        painter.fillRect(target, palette().color(QPalette::Button));
        painter.drawImage(target.topLeft(), BgraImageAlphaView(preview));
        return;
    }
    // With no animation, still or failure, only the dark background shows.
    if (undecodable_)
        DrawFailure(painter, Qt::AlignCenter);
}

QString PreviewPane::FailureShown() const
{
    // An undecodable picture takes precedence, because no animation is shown then.
    if (undecodable_)
        return tr("This picture cannot be shown: its file is damaged or of a kind that cannot be read.");
    if (animationShown_ && player_.Failed())
        return tr("This animation is damaged: it stops at the last frame that could be read.");
    return {};
}

void PreviewPane::DrawFailure(QPainter& painter, Qt::Alignment alignment) const
{
    painter.setPen(palette().color(QPalette::BrightText));
    // The text keeps an 8-pixel margin and wraps inside it.
    painter.drawText(rect().adjusted(8, 8, -8, -8), static_cast<int>(alignment) | Qt::TextWordWrap, FailureShown());
}

void PreviewPane::FailureMayHaveChanged()
{
    update();
    if (viewer_ != nullptr)
        viewer_->SetFailureText(FailureShown());
}

void PreviewPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The viewer toggles only when there is something to show in it; anything else goes to the
    // base handler.
    if (event->button() == Qt::LeftButton && viewer_ != nullptr && (StillShown() || animationShown_))
        viewer_->ToggleViewer();
    else
        QWidget::mouseDoubleClickEvent(event);
}

} // namespace fotorake
