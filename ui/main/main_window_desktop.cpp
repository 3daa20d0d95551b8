// The frame's commands for the shown picture: the full-screen viewer, shell open and edit, and wallpaper.
#include <algorithm>

#include <QAction>
#include <QImage>
#include <QScreen>

#include "model/system_options.h"
#include "picture/thumbnail_bitmap.h"
#include "platform/prompter.h"
#include "ui/main/frame_services.h"
#include "ui/main/main_window.h"
#include "ui/pictures/pictures_view.h"
#include "ui/pictures/pictures_view_source.h"
#include "ui/pictures/search_view.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/preview_pane.h"
#include "ui/viewer/shell_actions.h"
#include "ui/viewer/wallpaper_command.h"

namespace fotorake
{

namespace
{
// The view's thumbnail with the size of the picture it stands for, which the preview enlarges to at once.
ThumbnailBitmap PreviewThumbnail(const QImage& thumbnail, const PicturesView& view)
{
    ThumbnailBitmap preview;
    const auto picture = view.CurrentPicture();
    if (thumbnail.isNull() || !picture)
        return preview;
    const QImage pixels = thumbnail.convertToFormat(QImage::Format_ARGB32);
    preview.bitmap.Reset(pixels.width(), pixels.height());
    for (int y = 0; y < pixels.height(); ++y)
        std::copy_n(pixels.constScanLine(y), preview.bitmap.Stride(), preview.bitmap.Row(y));
    preview.fullWidth = picture->width;
    preview.fullHeight = picture->height;
    return preview;
}
} // namespace

void MainWindow::SetShownPicture(const QString& path)
{
    shownPicture_ = path;
    RequestEnableUpdate();
}

void MainWindow::BuildViewer()
{
    FullScreenViewer::Seams viewerSeams;
    viewerSeams.screenSize = [this] { return screen()->size(); };
    viewerSeams.fullSize = [this] { return services_.options.fitPage != 0; };
    viewerSeams.runCommand = [this](Command command)
    {
        if (QAction* action = Action(command); action != nullptr && action->isEnabled())
            action->trigger();
    };
    viewerSeams.prompter = &services_.prompter;
    viewer_ = new FullScreenViewer(std::move(viewerSeams), this);
    previewBar_->AttachViewer(viewer_);
    // The preview, and with it the viewer, show the picture of the view that selected one last; that view
    // is the one the viewer pages through.
    for (PicturesView* view : {picturesView_, static_cast<PicturesView*>(searchView_)})
    {
        auto* source = new PicturesViewSource(view);
        connect(view, &PicturesView::currentPictureChanged, this,
                [this, source](PicturesView* sender, const QImage& thumbnail)
                {
                    const ThumbnailBitmap preview = PreviewThumbnail(thumbnail, *sender);
                    previewBar_->ShowPicture(sender->CurrentPath(), &preview);
                    viewer_->SetSource(source);
                });
    }
}

void MainWindow::OpenViewer()
{
    if (!viewer_->FullScreenOn() && previewBar_->HasPicture())
        viewer_->ToggleViewer();
}

void MainWindow::CloseViewer()
{
    if (viewer_->FullScreenOn())
        viewer_->ToggleViewer();
}

void MainWindow::EditShownPicture()
{
    ShellEdit(shownPicture_, QString::fromStdString(services_.options.externalViewer), services_.processes,
              services_.openUrl);
}

void MainWindow::ApplyWallpaper(WallpaperMode mode)
{
    DesktopWallpaper desktop(services_.settings, services_.processes, qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    const QString message = WallpaperMessage(SetWallpaper(mode, shownPicture_, desktop, WallpaperBitmapFile()));
    if (!message.isEmpty())
        services_.prompter.ShowMessage(message.toStdString());
}

} // namespace fotorake
