#include "ui/viewer/full_screen_viewer.h"

#include <algorithm>
#include <new>

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include "picture/box_filter.h"
#include "picture/thumbnail_size.h"
#include "platform/prompter.h"
#include "ui/app/bgra_image.h"
#include "ui/main/command_menus.h"
#include "ui/viewer/animation_player.h"
#include "ui/viewer/viewer_source.h"

namespace
{
// One arrow key press scrolls in up to four steps of 8 pixels (times the key's repeat count), each shown.
constexpr int kScrollStep = 8;
constexpr int kScrollSteps = 4;

// A thumbnail blown up to its picture's size by pixel repetition: coarse, but quick enough to show at once
// while the picture decodes, where the box filter would hold the key up for tens of milliseconds.
BgraBitmap Enlarged(const BgraBitmap& thumbnail, PictureSize size)
{
    const QImage scaled =
        BgraImageView(thumbnail).scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    BgraBitmap enlarged;
    enlarged.Reset(scaled.width(), scaled.height());
    for (int y = 0; y < scaled.height(); ++y)
        std::copy_n(scaled.constScanLine(y), enlarged.Stride(), enlarged.Row(y));
    return enlarged;
}
} // namespace

FullScreenViewer::FullScreenViewer(Seams seams, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), seams_(std::move(seams)), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("FullScreenViewer"));
    setAccessibleName(tr("Full screen viewer"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
}

QSize FullScreenViewer::ScreenSize() const
{
    return seams_.screenSize ? seams_.screenSize() : size();
}

void FullScreenViewer::SetStillPicture(std::shared_ptr<const BgraBitmap> picture, QSize standsFor,
                                       std::shared_ptr<const BgraBitmap> rendered)
{
    picture_ = std::move(picture);
    standsFor_ = standsFor;
    prerendered_ = std::move(rendered);
    player_ = nullptr;
    Render();
    update();
}

void FullScreenViewer::SetAnimationPlayer(AnimationPlayer* player)
{
    if (player_ != nullptr)
        disconnect(player_, nullptr, this, nullptr);
    player_ = player;
    picture_.reset();
    if (player_ != nullptr)
        connect(player_, &AnimationPlayer::frameChanged, this, qOverload<>(&QWidget::update));
    Render();
    update();
}

void FullScreenViewer::ToggleViewer()
{
    if (fullScreenOn_)
    {
        Leave();
        return;
    }
    QScreen* target = mainWindow_ != nullptr ? mainWindow_->screen() : screen();
    if (target != nullptr)
    {
        // The geometry as well, for window managers (or none) that leave a full-screen request unanswered.
        setScreen(target);
        setGeometry(target->geometry());
    }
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
        mainWindow_->activateWindow();
        mainWindow_->setFocus();
    }
}

QSize FullScreenViewer::DrawBox() const
{
    const bool fullSize = !seams_.fullSize || seams_.fullSize();
    return fullSize ? QSize(kLargestFullSize, kLargestFullSize) : ScreenSize();
}

void FullScreenViewer::Render()
{
    offsetX_ = offsetY_ = maxScrollX_ = maxScrollY_ = 0;
    scrollableX_ = scrollableY_ = false;
    rendered_ = BgraBitmap();
    if (!fullScreenOn_)
        return;
    setFocus();
    if (!picture_ || picture_->Empty())
    {
        UpdateCursor();
        return;
    }
    const QSize screen = ScreenSize();
    const QSize largest = DrawBox();
    const QSize source = standsFor_.isEmpty() ? QSize(picture_->Width(), picture_->Height()) : standsFor_;
    const PictureSize drawn = ThumbnailSize(source.width(), source.height(), largest.width(), largest.height());
    try
    {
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
        rendered_ = BgraBitmap();
        if (seams_.prompter != nullptr)
            seams_.prompter->ShowMessage(tr("Can't display picture,perhaps memory is not enough.").toStdString());
        return;
    }
    if (drawn.width > screen.width() || drawn.height > screen.height())
    {
        const auto layOut = [](int drawnSide, int screenSide, int& offset, int& maxScroll, bool& scrollable)
        {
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

void FullScreenViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Render();
}

void FullScreenViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize screen = ScreenSize();
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (!rendered_.Empty())
    {
        // Transparent parts (an SVG's, a PNG's) show the button face, as in the preview pane.
        const QImage image = BgraImageAlphaView(rendered_);
        const bool fits = image.width() <= screen.width() && image.height() <= screen.height();
        const QPoint at = fits ? QPoint((screen.width() - image.width()) / 2, (screen.height() - image.height()) / 2)
                               : QPoint(offsetX_, offsetY_);
        painter.fillRect(QRect(at, image.size()), palette().color(QPalette::Button));
        painter.drawImage(at, image);
        return;
    }
    if (player_ != nullptr && player_->Loaded())
    {
        const QImage surface = player_->Surface();
        const PictureSize fitted = ThumbnailSize(surface.width(), surface.height(), screen.width(), screen.height());
        const QRect target((screen.width() - fitted.width) / 2, (screen.height() - fitted.height) / 2, fitted.width,
                           fitted.height);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, surface);
    }
}

void FullScreenViewer::keyPressEvent(QKeyEvent* event)
{
    // Paging is queued, so this handler returns before the view moves and hands over the next picture.
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp)
    {
        if (source_ != nullptr)
        {
            ViewerSource* source = source_;
            const bool next = event->key() == Qt::Key_PageDown;
            QMetaObject::invokeMethod(
                this,
                [source, next]
                {
                    if (next)
                        source->ShowNextPicture();
                    else
                        source->ShowPreviousPicture();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (rendered_.Empty())
    {
        QWidget::keyPressEvent(event);
        return;
    }
    const int step = kScrollStep * std::max(event->count(), 1);
    switch (event->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        Leave();
        break;
    case Qt::Key_Space:
        if (seams_.runCommand)
            seams_.runCommand(Command::CheckPicture);
        break;
    case Qt::Key_Delete:
        if (seams_.runCommand)
            seams_.runCommand(Command::DeletePicture);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    {
        const bool horizontal = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
        const bool towardZero = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
        for (int i = 0; i < kScrollSteps; ++i)
        {
            const QPoint before = Offset();
            ScrollBy(horizontal ? (towardZero ? step : -step) : 0, horizontal ? 0 : (towardZero ? step : -step));
            if (Offset() == before)
                break;
            repaint();
        }
        break;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void FullScreenViewer::ScrollBy(int dx, int dy)
{
    if (scrollableX_)
        offsetX_ = std::clamp(offsetX_ + dx, -maxScrollX_, 0);
    if (scrollableY_)
        offsetY_ = std::clamp(offsetY_ + dy, -maxScrollY_, 0);
}

void FullScreenViewer::UpdateCursor()
{
    if (!scrollableX_ && !scrollableY_)
        setCursor(Qt::ArrowCursor);
    else
        setCursor(dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void FullScreenViewer::mousePressEvent(QMouseEvent* event)
{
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
    if (!rect().contains(event->pos()))
    {
        dragging_ = false;
        UpdateCursor();
        return;
    }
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
                        auto* action = new QAction(ActionText(row), &menu);
                        action->setObjectName(
                            QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())));
                        connect(action, &QAction::triggered, this,
                                [this, command = row.command]
                                {
                                    if (command == Command::CloseViewer)
                                        Leave();
                                    else if (seams_.runCommand)
                                        seams_.runCommand(command);
                                });
                        return action;
                    });
    menu.exec(event->globalPos());
}
