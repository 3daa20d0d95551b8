#pragma once

#include <functional>
#include <memory>

#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include "picture/bgra_bitmap.h"
#include "ui/main/command_table.h"

namespace fotorake
{

class AnimationPlayer;
class Prompter;
class ViewerSource;

// The full-screen viewer: the preview's picture on the whole screen, at full size (up to 2000 x 2000) or
// fitted to the screen, zoomed with + and -, scrolled with the arrow keys or by dragging. Right, Left, Page
// Down, Page Up, Home and End page through the supplying view; I shows what the picture is and where it
// stands; the other keys and the right-click menu reach the frame's picture commands.
class FullScreenViewer final : public QWidget
{
    Q_OBJECT
public:
    struct Seams
    {
        std::function<QSize()> screenSize;
        // FITPAGE: true "Full Size" (up to 2000 x 2000), false "Fit Picture" (the screen).
        std::function<bool()> fullSize;
        // A frame command: check, delete, copy, move, shell, wallpaper, properties.
        std::function<void(Command command)> runCommand;
        Prompter* prompter = nullptr;
    };

    // Rendered pictures are at most this large in "Full Size" mode.
    static constexpr int kLargestFullSize = 2000;

    // A window of its own, owned by the main window (when there is one), hidden until toggled on.
    FullScreenViewer(Seams seams, QWidget* mainWindow);

    // The still picture (none when none is shown), or animation mode with the preview's player. A thumbnail shown
    // while its picture decodes comes with the size of the picture it stands for, and is enlarged to it.
    // `rendered`, when given, is the picture already scaled for DrawBox, on a worker thread.
    void SetStillPicture(std::shared_ptr<const BgraBitmap> picture, QSize standsFor = {},
                         std::shared_ptr<const BgraBitmap> rendered = nullptr);
    // The box a picture is scaled down into: 2000 x 2000 in "Full Size" mode, the screen in "Fit Picture".
    [[nodiscard]] QSize DrawBox() const;
    void SetAnimationPlayer(AnimationPlayer* player);
    // Why the picture cannot be shown (or its animation stopped), as the preview pane says it; empty when
    // nothing failed. The pane that feeds the viewer keeps it current.
    void SetFailureText(const QString& text);
    [[nodiscard]] QString FailureText() const { return failureText_; }
    void SetSource(ViewerSource* source) { source_ = source; }

    void ToggleViewer();
    [[nodiscard]] bool FullScreenOn() const { return fullScreenOn_; }
    // Lays the picture out on the screen; on every size change and every new picture.
    void Render();

    [[nodiscard]] QPoint Offset() const { return {offsetX_, offsetY_}; }
    [[nodiscard]] QPoint MaxScroll() const { return {maxScrollX_, maxScrollY_}; }
    [[nodiscard]] bool ScrollableX() const { return scrollableX_; }
    [[nodiscard]] bool ScrollableY() const { return scrollableY_; }
    [[nodiscard]] QSize DrawnSize() const { return {rendered_.Width(), rendered_.Height()}; }
    // The overlay of I (and of Space for a moment): its lines, empty while it is hidden.
    [[nodiscard]] QString OverlayText() const { return overlayShown_ ? overlayText_ : QString(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // How the picture is scaled: by the "Fit Picture"/"Full Size" option, to the screen (0), at a fixed
    // scale (1 is actual size; + and - multiply it).
    enum class Zoom
    {
        ByOption,
        Fit,
        Scale,
    };

    void Leave();
    void Step(void (ViewerSource::*showPicture)());
    // Left and Right scroll a picture wider than the screen until its edge, and step from there.
    void ScrollOrStep(QKeyEvent* event);
    void ScrollByKey(int key, int repeat);
    void ZoomBy(double factor);
    void SetZoom(Zoom zoom, double scale = 1.0);
    void ToggleCheck();
    void ShowOverlay(bool shown);
    void UpdateOverlayText();
    void RefreshOverlay();
    [[nodiscard]] QSize ZoomedSize(QSize source) const;
    void ScrollBy(int dx, int dy);
    void UpdateCursor();
    [[nodiscard]] QSize ScreenSize() const;

    Seams seams_;
    QWidget* mainWindow_;
    ViewerSource* source_ = nullptr;
    std::shared_ptr<const BgraBitmap> picture_;
    QSize standsFor_;
    std::shared_ptr<const BgraBitmap> prerendered_;
    AnimationPlayer* player_ = nullptr;
    bool fullScreenOn_ = false;
    BgraBitmap rendered_;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int maxScrollX_ = 0;
    int maxScrollY_ = 0;
    bool scrollableX_ = false;
    bool scrollableY_ = false;
    bool dragging_ = false;
    QPoint dragFrom_;
    Zoom zoom_ = Zoom::ByOption;
    double scale_ = 1.0;
    bool overlayShown_ = false;
    bool overlayPinned_ = false; // shown by I, not only for a moment after Space
    QString overlayText_;
    QTimer overlayTimer_;
    QString failureText_;
};

} // namespace fotorake
