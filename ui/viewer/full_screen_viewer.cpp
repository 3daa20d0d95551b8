/*
 * Shows one still picture or the preview's animation on a whole screen, and routes keys, drags and
 * the context menu to zooming, scrolling, paging and frame commands. Render is the hub: every new
 * picture, size change or zoom rebuilds rendered_ from the still picture and sets the offsets and
 * scroll limits, and paintEvent only draws what Render left. Paging goes through the ViewerSource
 * given by SetSource, queued, and the picture comes back through SetStillPicture or
 * SetAnimationPlayer. The Seams supply the screen size, the Full Size option, command running and
 * the prompter, each of them optional.
 */
#include "ui/viewer/full_screen_viewer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include "library/picture_kind.h"
#include "picture/box_filter.h"
#include "picture/thumbnail_size.h"
#include "platform/prompter.h"
#include "platform/text_field.h"
#include "ui/app/bgra_image.h"
#include "ui/main/command_menus.h"
#include "ui/viewer/animation_player.h"
#include "ui/viewer/viewer_source.h"

namespace fotorake
{

namespace
{
// One arrow key press scrolls in up to four steps of 8 pixels (times the key's repeat count), each shown.
constexpr int kScrollStep = 8;
// With a repeat count of 3, one press moves up to 4 × 24 = 96 pixels.
constexpr int kScrollSteps = 4;

// + and - zoom by a quarter; a zoomed picture stays within 16 megapixels (64 MB rendered) unless it is
// larger than that at actual size, and keeps at least 16 pixels on its longer side.
constexpr double kZoomStep = 1.25;
// ZoomBy turns this into a scale ceiling of sqrt(16,000,000 / the picture's pixels), never below
// 1.
constexpr double kLargestZoomedPixels = 16'000'000.0;
constexpr double kSmallestZoomedSide = 16.0;
// The overlay that Space brings up to tell the check mark's new state goes after this long.
constexpr int kOverlayMomentMs = 2000;

// Counts with the thousands grouped ("1,959"), in the user's locale or, under the C locale, in English.
QLocale CountLocale()
{
    // Only the C locale is replaced; any other system locale is used as it is.
    const QLocale system;
    return system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system;
}

// A thumbnail blown up to its picture's size by pixel repetition: coarse, but quick enough to show at once
// while the picture decodes, where the box filter would hold the key up for tens of milliseconds.
BgraBitmap Enlarged(const BgraBitmap& thumbnail, PictureSize size)
{
    // FastTransformation takes the nearest source pixel, so each thumbnail pixel becomes a block;
    // the aspect ratio is ignored because the target size already comes from the full picture. For
    // example, going from 160 × 120 to 2000 × 1500 repeats each pixel 12 or 13 times each way.
    const QImage scaled =
        BgraImageView(thumbnail).scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    BgraBitmap enlarged;
    enlarged.Reset(scaled.width(), scaled.height());
    for (int y = 0; y < scaled.height(); ++y)
        std::copy_n(scaled.constScanLine(y), enlarged.Stride(), enlarged.Row(y));
    return enlarged;
}
} // namespace

// Qt::Window makes it a top-level window of its own, even though the main window is its parent.
FullScreenViewer::FullScreenViewer(Seams seams, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), seams_(std::move(seams)), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("FullScreenViewer"));
    setAccessibleName(tr("Full screen viewer"));
    setFocusPolicy(Qt::StrongFocus);
    // With tracking off, move events arrive only while a button is held, which is all that
    // dragging needs.
    setMouseTracking(false);
    overlayTimer_.setSingleShot(true);
    connect(&overlayTimer_, &QTimer::timeout, this, [this] { ShowOverlay(overlayPinned_); });
}

QSize FullScreenViewer::ScreenSize() const
{
    // Without the seam, the widget's own size stands in for the screen.
    return seams_.screenSize ? seams_.screenSize() : size();
}

void FullScreenViewer::SetStillPicture(std::shared_ptr<const BgraBitmap> picture, QSize standsFor,
                                       std::shared_ptr<const BgraBitmap> rendered)
{
    picture_ = std::move(picture);
    standsFor_ = standsFor;
    prerendered_ = std::move(rendered);
    // Clearing the player puts the viewer back into still mode.
    player_ = nullptr;
    Render();
    RefreshOverlay();
    update();
}

void FullScreenViewer::SetAnimationPlayer(AnimationPlayer* player)
{
    // Only the old player's connections to this viewer are cut, so a replaced player no longer
    // triggers repaints.
    if (player_ != nullptr)
        disconnect(player_, nullptr, this, nullptr);
    player_ = player;
    // Dropping the still picture leaves rendered_ empty after Render, so paintEvent takes the
    // animation branch.
    picture_.reset();
    if (player_ != nullptr)
        connect(player_, &AnimationPlayer::frameChanged, this, qOverload<>(&QWidget::update));
    Render();
    RefreshOverlay();
    update();
}

void FullScreenViewer::ToggleViewer()
{
    if (fullScreenOn_)
    {
        Leave();
        return;
    }
    // The viewer opens on the main window's screen and falls back to its own.
    QScreen* target = mainWindow_ != nullptr ? mainWindow_->screen() : screen();
    if (target != nullptr)
    {
        // The geometry as well, for window managers (or none) that leave a full-screen request unanswered.
        setScreen(target);
        setGeometry(target->geometry());
    }
    // The flag is set before showing, because Render does nothing while it is off.
    fullScreenOn_ = true;
    showFullScreen();
    Render();
}

void FullScreenViewer::Leave()
{
    fullScreenOn_ = false;
    dragging_ = false;
    hide();
    if (mainWindow_ != nullptr)
    {
        // Focus returns to the main window, so its keys work at once.
        mainWindow_->activateWindow();
        mainWindow_->setFocus();
    }
}

QSize FullScreenViewer::DrawBox() const
{
    // A missing fullSize seam counts as Full Size.
    const bool fullSize = !seams_.fullSize || seams_.fullSize();
    return fullSize ? QSize(kLargestFullSize, kLargestFullSize) : ScreenSize();
}

void FullScreenViewer::Render()
{
    // Each layout starts with zero offsets and no scrolling, so a scrollable picture begins at its
    // top-left corner.
    offsetX_ = offsetY_ = maxScrollX_ = maxScrollY_ = 0;
    scrollableX_ = scrollableY_ = false;
    rendered_ = BgraBitmap();
    // While hidden nothing is rendered; ToggleViewer calls Render again when it shows the window.
    if (!fullScreenOn_)
        return;
    setFocus();
    // An animation, or no picture at all, leaves rendered_ empty, and the cursor goes back to the
    // arrow.
    if (!picture_ || picture_->Empty())
    {
        UpdateCursor();
        return;
    }
    const QSize screen = ScreenSize();
    // A thumbnail standing in for a larger picture is laid out at that picture's size, not its
    // own.
    const QSize source = standsFor_.isEmpty() ? QSize(picture_->Width(), picture_->Height()) : standsFor_;
    const QSize zoomed = ZoomedSize(source);
    const PictureSize drawn{zoomed.width(), zoomed.height()};
    try
    {
        // The cheapest option is tried first: the picture as it is, then the worker's prerendered
        // copy if it has the drawn size, then pixel repetition when enlarging on either side, and
        // only otherwise the box filter. For example, a 160 × 120 thumbnail standing for 4000 ×
        // 3000 in Full Size is drawn at 2000 × 1500 by enlarging.
        if (drawn.width == picture_->Width() && drawn.height == picture_->Height())
            rendered_ = *picture_;
        else if (prerendered_ && drawn.width == prerendered_->Width() && drawn.height == prerendered_->Height())
            rendered_ = *prerendered_;
        else if (drawn.width > picture_->Width() || drawn.height > picture_->Height())
            rendered_ = Enlarged(*picture_, drawn);
        else
            BoxResize(*picture_, drawn.width, drawn.height, rendered_);
    }
    catch (const std::bad_alloc&)
    {
        // A partly built bitmap is dropped, so only the background shows and nothing scrolls.
        rendered_ = BgraBitmap();
        if (seams_.prompter != nullptr)
            seams_.prompter->ShowMessage(tr("Can't display the picture; memory may be short.").toStdString());
        return;
    }
    // When the picture fits both ways, the offsets stay 0 and paintEvent centres it itself.
    if (drawn.width > screen.width() || drawn.height > screen.height())
    {
        const auto layOut = [](int drawnSide, int screenSide, int& offset, int& maxScroll, bool& scrollable)
        {
            // Equal sides count as scrollable with a limit of 0. For example, 2000 × 1000 on a
            // 1920 × 1080 screen scrolls 80 pixels across and is centred 40 pixels down.
            if (drawnSide >= screenSide)
            {
                maxScroll = drawnSide - screenSide;
                scrollable = true;
            }
            else
                offset = (screenSide - drawnSide) / 2;
        };
        layOut(drawn.width, screen.width(), offsetX_, maxScrollX_, scrollableX_);
        layOut(drawn.height, screen.height(), offsetY_, maxScrollY_, scrollableY_);
    }
    UpdateCursor();
}

void FullScreenViewer::SetFailureText(const QString& text)
{
    if (text == failureText_)
        return;
    failureText_ = text;
    update();
}

void FullScreenViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout depends on the screen size, so every resize redoes it.
    Render();
}

void FullScreenViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize screen = ScreenSize();
    // The dark fill covers everything not drawn below, including the margins around a centred
    // picture.
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (!rendered_.Empty())
    {
        // Transparent parts (an SVG's, a PNG's) show the button face, as in the preview pane.
        const QImage image = BgraImageAlphaView(rendered_);
        // A picture that fits both ways is centred here; otherwise Render's offsets place it,
        // including the centring along its shorter side.
        const bool fits = image.width() <= screen.width() && image.height() <= screen.height();
        const QPoint at = fits ? QPoint((screen.width() - image.width()) / 2, (screen.height() - image.height()) / 2)
                               : QPoint(offsetX_, offsetY_);
        // The button-face rectangle under the image is what shows through its alpha.
        painter.fillRect(QRect(at, image.size()), palette().color(QPalette::Button));
        painter.drawImage(at, image);
    }
    else if (player_ != nullptr && player_->Loaded())
    {
        const QImage surface = player_->Surface();
        // The animation is fitted to the screen at paint time and scaled smoothly, instead of
        // being rendered ahead like a still.
        const PictureSize fitted = ThumbnailSize(surface.width(), surface.height(), screen.width(), screen.height());
        const QRect target((screen.width() - fitted.width) / 2, (screen.height() - fitted.height) / 2, fitted.width,
                           fitted.height);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, surface);
    }
    if (!failureText_.isEmpty())
    {
        // Centred when there is nothing to see; below a stopped animation's last frame otherwise.
        const bool nothingShown = rendered_.Empty() && (player_ == nullptr || !player_->Loaded());
        painter.setPen(palette().color(QPalette::BrightText));
        // The failure text is inset 24 pixels from the screen edge and word-wrapped.
        painter.drawText(QRect(QPoint(0, 0), screen).adjusted(24, 24, -24, -24),
                         static_cast<int>(nothingShown ? Qt::AlignCenter : Qt::AlignBottom | Qt::AlignHCenter) |
                             Qt::TextWordWrap,
                         failureText_);
    }
    if (overlayShown_ && !overlayText_.isEmpty())
    {
        // In the window colours, so that it reads on a dark theme as on a light one.
        const int margin = 12;
        // The text wraps at half the screen width; the box takes its measured size, moves to 24
        // pixels in and is padded by 12 on each side.
        QRect box = painter.fontMetrics().boundingRect(QRect(0, 0, screen.width() / 2, screen.height()),
                                                       Qt::TextWordWrap, overlayText_);
        box.moveTopLeft(QPoint(2 * margin, 2 * margin));
        QColor back = palette().color(QPalette::Window);
        // An alpha of 220 out of 255 lets the picture show faintly through the overlay panel.
        back.setAlpha(220);
        painter.fillRect(box.adjusted(-margin, -margin, margin, margin), back);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(box, Qt::TextWordWrap, overlayText_);
    }
}

void FullScreenViewer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key())
    {
    case Qt::Key_PageDown:
        Step(&ViewerSource::ShowNextPicture);
        return;
    case Qt::Key_PageUp:
        Step(&ViewerSource::ShowPreviousPicture);
        return;
    case Qt::Key_Home:
        Step(&ViewerSource::ShowFirstPicture);
        return;
    case Qt::Key_End:
        Step(&ViewerSource::ShowLastPicture);
        return;
    case Qt::Key_I:
        ShowOverlay(!overlayPinned_);
        overlayPinned_ = overlayShown_;
        return;
    default:
        break;
    }
    // With nothing rendered (an animation, or no picture), only Left and Right act, stepping
    // through pictures; every other key goes to QWidget.
    if (rendered_.Empty())
    {
        if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left)
            Step(event->key() == Qt::Key_Right ? &ViewerSource::ShowNextPicture : &ViewerSource::ShowPreviousPicture);
        else
            QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        Leave();
        break;
    case Qt::Key_Space:
        ToggleCheck();
        break;
    case Qt::Key_Delete:
        if (seams_.runCommand)
            seams_.runCommand(Command::DeletePicture);
        break;
    // Key_Equal lets + work unshifted on layouts where + shares that key.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomBy(kZoomStep);
        break;
    case Qt::Key_Minus:
        ZoomBy(1.0 / kZoomStep);
        break;
    // 0 fits the screen whatever the Full Size option says; 1 shows actual size.
    case Qt::Key_0:
        SetZoom(Zoom::Fit);
        break;
    case Qt::Key_1:
        SetZoom(Zoom::Scale, 1.0);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        ScrollOrStep(event);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        ScrollByKey(event->key(), event->count());
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Paging is queued, so the key handler returns before the view moves and hands over the next picture.
void FullScreenViewer::Step(void (ViewerSource::*showPicture)())
{
    // Without a source there is nothing to page through.
    if (source_ == nullptr)
        return;
    // The pointer is captured now, and the lambda runs on a later pass of the event loop, with
    // this viewer as its context object.
    ViewerSource* source = source_;
    QMetaObject::invokeMethod(
        this, [source, showPicture] { (source->*showPicture)(); }, Qt::QueuedConnection);
}

void FullScreenViewer::ScrollOrStep(QKeyEvent* event)
{
    // If the offset is unchanged after scrolling, the edge has been reached, or the picture does
    // not scroll that way.
    const QPoint before = Offset();
    ScrollByKey(event->key(), event->count());
    // A held key stops at the edge; a fresh press there steps.
    if (Offset() == before && !event->isAutoRepeat())
        Step(event->key() == Qt::Key_Right ? &ViewerSource::ShowNextPicture : &ViewerSource::ShowPreviousPicture);
}

void FullScreenViewer::ScrollByKey(int key, int repeat)
{
    // A repeat count of 0 still moves one step of 8 pixels.
    const int step = kScrollStep * std::max(repeat, 1);
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    // Left and Up raise the offset toward 0, showing more of the left or top; Right and Down lower
    // it toward -maxScroll.
    const bool towardZero = key == Qt::Key_Left || key == Qt::Key_Up;
    for (int i = 0; i < kScrollSteps; ++i)
    {
        const QPoint before = Offset();
        ScrollBy(horizontal ? (towardZero ? step : -step) : 0, horizontal ? 0 : (towardZero ? step : -step));
        // The loop stops as soon as a step changes nothing, so reaching an edge costs no extra
        // repaints.
        if (Offset() == before)
            break;
        // repaint paints at once; update would merge the steps into a single paint.
        repaint();
    }
}

QSize FullScreenViewer::ZoomedSize(QSize source) const
{
    // ByOption uses DrawBox, Fit always uses the screen, and Scale ignores the box.
    QSize box = DrawBox();
    if (zoom_ == Zoom::Fit)
        box = ScreenSize();
    if (zoom_ != Zoom::Scale)
    {
        const PictureSize fitted = ThumbnailSize(source.width(), source.height(), box.width(), box.height());
        return {fitted.width, fitted.height};
    }
    // Each side is rounded and kept at 1 or more; for example, a scale of 0.625 on 4000 × 3000
    // gives 2500 × 1875.
    const auto side = [this](int length) { return std::max(1, static_cast<int>(std::lround(length * scale_))); };
    return {side(source.width()), side(source.height())};
}

void FullScreenViewer::ZoomBy(double factor)
{
    // Animations do not zoom: without a still picture these keys do nothing.
    if (!picture_)
        return;
    const QSize source = standsFor_.isEmpty() ? QSize(picture_->Width(), picture_->Height()) : standsFor_;
    if (source.isEmpty())
        return;
    // The current scale is read from what is on screen, so the first press after fitting starts
    // from the fitted size. For example, 4000 wide drawn at 2000 gives 0.5, and + makes it 0.625.
    // rendered_ is not empty here, because keyPressEvent zooms only when something is rendered.
    const double current = static_cast<double>(rendered_.Width()) / source.width();
    const double pixels = static_cast<double>(source.width()) * source.height();
    // For the ceiling, 4000 × 3000 (12 megapixels) gets sqrt(16/12) ≈ 1.15, while 8000 × 6000 gets
    // sqrt(16/48) ≈ 0.58, which is raised to 1 so actual size stays reachable.
    const double largest = std::max(1.0, std::sqrt(kLargestZoomedPixels / pixels));
    // For the floor, the longer side shrinks to no less than 16 pixels (16 / 4000 = 0.004), capped
    // at 1 for pictures that are already smaller.
    const double smallest = std::min(1.0, kSmallestZoomedSide / std::max(source.width(), source.height()));
    SetZoom(Zoom::Scale, std::clamp(current * factor, smallest, largest));
}

void FullScreenViewer::SetZoom(Zoom zoom, double scale)
{
    // Any zoom change re-renders, which also resets the scroll position.
    zoom_ = zoom;
    scale_ = scale;
    Render();
    update();
}

void FullScreenViewer::ToggleCheck()
{
    if (seams_.runCommand)
        seams_.runCommand(Command::CheckPicture);
    // The text is rebuilt after the command, so the overlay reports the check mark's new state.
    UpdateOverlayText();
    if (!overlayPinned_)
    {
        ShowOverlay(true);
        overlayTimer_.start(kOverlayMomentMs);
    }
}

void FullScreenViewer::ShowOverlay(bool shown)
{
    overlayShown_ = shown;
    // The text is rebuilt only on showing; while hidden, the old text is kept but not painted.
    if (shown)
        UpdateOverlayText();
    // A screen reader reads the overlay where sighted users see it painted.
    setAccessibleDescription(shown ? overlayText_ : QString());
    update();
}

// Only while it is on screen: a picture cleared as the window closes must not ask a source that may be gone.
void FullScreenViewer::RefreshOverlay()
{
    if (overlayShown_ && isVisible())
    {
        UpdateOverlayText();
        setAccessibleDescription(overlayText_);
    }
}

void FullScreenViewer::UpdateOverlayText()
{
    // The source's current picture supplies every line; with no source or no picture, the overlay
    // text is empty.
    const std::optional<PictureRecord> picture = source_ != nullptr ? source_->CurrentPicture() : std::nullopt;
    if (!picture)
    {
        overlayText_.clear();
        return;
    }
    const QLocale locale = CountLocale();
    QStringList lines;
    const std::string_view name = FieldText(picture->fileName);
    lines << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // The position line is left out when the source reports no count; otherwise it reads like "12
    // / 1,959".
    if (const ViewerSource::Place place = source_->CurrentPlace(); place.count > 0)
        lines << QStringLiteral("%1 / %2").arg(locale.toString(place.position), locale.toString(place.count));
    // The dimensions and byte size use the count locale, with the size given to one decimal in
    // 1024-based traditional units.
    lines << tr("%1 × %2 pixels, %3")
                 .arg(locale.toString(picture->width), locale.toString(picture->height),
                      locale.formattedDataSize(picture->size, 1, QLocale::DataSizeTraditionalFormat));
    const std::string_view kind = PictureKindName(picture->type, picture->frames);
    lines << tr("Kind: %1").arg(QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size())));
    lines << (picture->state == kPictureChecked ? tr("Checked") : tr("Not checked"));
    overlayText_ = lines.join(QLatin1Char('\n'));
}

void FullScreenViewer::ScrollBy(int dx, int dy)
{
    // Each axis moves only if Render marked it scrollable, and the offset stays between -maxScroll
    // and 0.
    if (scrollableX_)
        offsetX_ = std::clamp(offsetX_ + dx, -maxScrollX_, 0);
    if (scrollableY_)
        offsetY_ = std::clamp(offsetY_ + dy, -maxScrollY_, 0);
}

void FullScreenViewer::UpdateCursor()
{
    // A hand cursor shows that the picture can be dragged, closed while a drag is under way.
    if (!scrollableX_ && !scrollableY_)
        setCursor(Qt::ArrowCursor);
    else
        setCursor(dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void FullScreenViewer::mousePressEvent(QMouseEvent* event)
{
    // A drag starts only on a left press when something scrolls; other presses go to QWidget.
    if (event->button() == Qt::LeftButton && (scrollableX_ || scrollableY_) && rect().contains(event->pos()))
    {
        dragging_ = true;
        dragFrom_ = event->pos();
        UpdateCursor();
        return;
    }
    QWidget::mousePressEvent(event);
}

void FullScreenViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    // Moving out of the window ends the drag, as a release would.
    if (!rect().contains(event->pos()))
    {
        dragging_ = false;
        UpdateCursor();
        return;
    }
    // dragFrom_ follows each event, so every move scrolls by the distance since the last one and
    // the picture tracks the pointer.
    const QPoint moved = event->pos() - dragFrom_;
    ScrollBy(moved.x(), moved.y());
    dragFrom_ = event->pos();
    update();
}

void FullScreenViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::LeftButton)
    {
        dragging_ = false;
        UpdateCursor();
    }
}

void FullScreenViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A left double click toggles, and since the viewer is on, it leaves full screen.
    if (event->button() == Qt::LeftButton)
        ToggleViewer();
}

void FullScreenViewer::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(ContextMenuName(kInViewerMenu));
    FillContextMenu(menu, kInViewerMenu,
                    [this, &menu](const CommandRow& row)
                    {
                        // Each action is parented to the menu and goes with it once exec returns.
                        auto* action = new QAction(ActionText(row), &menu);
                        action->setObjectName(
                            QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())));
                        connect(action, &QAction::triggered, this,
                                [this, command = row.command]
                                {
                                    // Close is handled here, because only the viewer can leave
                                    // itself; other commands go to the frame through the seam.
                                    if (command == Command::CloseViewer)
                                        Leave();
                                    else if (seams_.runCommand)
                                        seams_.runCommand(command);
                                });
                        return action;
                    });
    menu.exec(event->globalPos());
}

} // namespace fotorake
