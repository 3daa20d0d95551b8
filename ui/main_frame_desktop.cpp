// The frame's commands for the shown picture: the full-screen viewer, shell open and edit, and wallpaper.
#include <QAction>
#include <QScreen>

#include "model/sys_options.h"
#include "platform/prompter.h"
#include "ui/frame_services.h"
#include "ui/full_screen.h"
#include "ui/main_frame.h"
#include "ui/preview_bar.h"
#include "ui/shell_actions.h"
#include "ui/wallpaper_command.h"

void CMainFrame::SetShownPicture(const QString& path)
{
    // Setting the path asks for an enable update, since the shell, edit and wallpaper commands act
    // on this path.
    shownPicture_ = path;
    RequestEnableUpdate();
}

void CMainFrame::ConnectDesktopCommands()
{
    CFullScreen::Seams viewerSeams;
    // The seams let the viewer query the screen size and fit option and run frame commands without
    // knowing the frame.
    viewerSeams.screenSize = [this] { return screen()->size(); };
    viewerSeams.fullSize = [this] { return services_.options.fitPage != 0; };
    // The viewer can only trigger an action that exists and is enabled, the same rule the menus
    // follow.
    viewerSeams.runCommand = [this](int command)
    {
        if (QAction* action = Action(command); action != nullptr && action->isEnabled())
            action->trigger();
    };
    viewerSeams.prompter = &services_.prompter;
    viewer_ = new CFullScreen(std::move(viewerSeams), this);
    previewBar_->AttachViewer(viewer_);
    // Opening and closing use the same ToggleViewer, each guarded by the full-screen state;
    // opening also needs a picture in the preview.
    connect(actions_.at(32842), &QAction::triggered, this,
            [this]
            {
                if (!viewer_->FullScreenOn() && previewBar_->HasPicture())
                    viewer_->ToggleViewer();
            });
    connect(actions_.at(32850), &QAction::triggered, this,
            [this]
            {
                if (viewer_->FullScreenOn())
                    viewer_->ToggleViewer();
            });

    connect(actions_.at(32847), &QAction::triggered, this, [this] { ShellOpen(shownPicture_, services_.openUrl); });
    connect(actions_.at(32848), &QAction::triggered, this,
            [this]
            {
                ShellEdit(shownPicture_, QString::fromStdString(services_.options.externalViewer), services_.processes,
                          services_.openUrl);
            });
    // Each wallpaper action gets its own lambda with its mode captured by value.
    for (const auto& [command, mode] :
         {std::pair{32884, WallpaperMode::Centered}, std::pair{32885, WallpaperMode::Tiled},
          std::pair{32886, WallpaperMode::Restore}})
    {
        connect(actions_.at(command), &QAction::triggered, this,
                [this, mode]
                {
                    // The desktop helper is built on every trigger, reading XDG_CURRENT_DESKTOP at
                    // that moment.
                    DesktopWallpaper desktop(services_.settings, services_.processes,
                                             qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
                    const QString message =
                        WallpaperMessage(SetWallpaper(mode, shownPicture_, desktop, WallpaperBitmapFile()));
                    // An empty message means there is nothing to report to the user.
                    if (!message.isEmpty())
                        services_.prompter.ShowMessage(message.toStdString());
                });
    }
}
