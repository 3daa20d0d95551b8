// The frame's commands that hand the shown picture to the desktop: shell open and edit, and wallpaper.
#include <QAction>

#include "model/sys_options.h"
#include "platform/prompter.h"
#include "ui/frame_services.h"
#include "ui/main_frame.h"
#include "ui/shell_actions.h"
#include "ui/wallpaper_command.h"

void CMainFrame::SetShownPicture(const QString& path)
{
    shownPicture_ = path;
    RequestEnableUpdate();
}

void CMainFrame::ConnectDesktopCommands()
{
    connect(actions_.at(32847), &QAction::triggered, this, [this] { ShellOpen(shownPicture_, services_.openUrl); });
    connect(actions_.at(32848), &QAction::triggered, this,
            [this]
            {
                ShellEdit(shownPicture_, QString::fromStdString(services_.options.externalViewer), services_.processes,
                          services_.openUrl);
            });
    for (const auto& [command, mode] :
         {std::pair{32884, WallpaperMode::Centered}, std::pair{32885, WallpaperMode::Tiled},
          std::pair{32886, WallpaperMode::Restore}})
    {
        connect(actions_.at(command), &QAction::triggered, this,
                [this, mode]
                {
                    DesktopWallpaper desktop(services_.settings, services_.processes,
                                             qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
                    const QString message =
                        WallpaperMessage(SetWallpaper(mode, shownPicture_, desktop, WallpaperBitmapFile()));
                    if (!message.isEmpty())
                        services_.prompter.ShowMessage(message.toStdString());
                });
    }
}
