// What each command of the table does. One switch over every command, so that the compiler names a
// command added to the table without a handler here.
#include <QAction>
#include <QDockWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWhatsThis>

#include "ui/app/help_pages.h"
#include "ui/main/frame_services.h"
#include "ui/main/main_window.h"
#include "ui/pictures/bulk_commands.h"
#include "ui/pictures/export_command.h"
#include "ui/pictures/search_view.h"
#include "ui/pictures/similar_pictures_view.h"
#include "ui/project/project_panel.h"
#include "ui/run/gui_run.h"
#include "ui/viewer/shell_actions.h"
#include "ui/viewer/wallpaper.h"

namespace fotorake
{

// Every command goes through this one switch; the action's checked state is read once before it,
// and only the four Toggle cases use it, showing or hiding their widget to match the action's
// check mark.
void MainWindow::RunCommand(Command command)
{
    const bool checked = actions_.at(command)->isChecked();
    switch (command)
    {
    case Command::NewProject:
        docking_->NewProject();
        ShowOpenedProject();
        break;
    case Command::OpenProject:
        // The panel asks for the project itself, and the frame switches to it only when the open
        // succeeded.
        if (docking_->OpenProject(std::nullopt))
            ShowOpenedProject();
        break;
    case Command::SaveProject:
        // The save result is discarded on purpose; the frame does nothing different whether the
        // save succeeded or not.
        static_cast<void>(docking_->SaveProject());
        break;
    case Command::RebuildThumbnails:
    case Command::OptimizeThumbnails:
    case Command::OptimizeProjectData:
        // The three maintenance commands share one routine, which is told by the command which job
        // to do.
        MaintainDatabase(command);
        break;
    case Command::SetPassword:
        SetPassword();
        break;
    case Command::RecentProjects: // the entries that replace it carry the commands
        break;
    case Command::Exit:
        close();
        break;
    case Command::NewTask:
        NewTask();
        break;
    case Command::RemoveTask:
        docking_->RemoveTask();
        // The similar-pictures view is told the pictures changed only after docking_ has removed
        // the task, so it reloads without that task's pictures.
        similarView_->PicturesChanged();
        break;
    case Command::RenameTask:
        docking_->RenameTask();
        break;
    case Command::EnableAllTasks:
        docking_->EnableAllTasks();
        break;
    case Command::DisableAllTasks:
        docking_->DisableAllTasks();
        break;
    case Command::Start:
        StartDownload();
        break;
    case Command::Pause:
        // Pause and Abort go straight to the monitor of the current run, so run_ must point to a
        // run when these commands are enabled.
        run_->objects.monitor.Pause();
        break;
    case Command::Abort:
        run_->objects.monitor.Abort();
        break;
    case Command::NewProfile:
        NewProfile();
        break;
    case Command::RemoveProfile:
        docking_->RemoveProfile();
        break;
    case Command::RenameProfile:
        docking_->RenameProfile();
        break;
    case Command::SearchPictures:
        SearchPictures();
        break;
    case Command::SimilarPictures:
        ShowSimilarPictures();
        break;
    case Command::DeletePicture:
        DeleteCurrentPicture();
        break;
    case Command::CopyPicture:
        // false copies the current picture and true moves it; both go through the same file
        // chooser and result handling.
        CopyOrMoveCurrentPicture(false);
        break;
    case Command::MovePicture:
        CopyOrMoveCurrentPicture(true);
        break;
    case Command::CheckPicture:
        ToggleCurrentPictureCheck();
        break;
    case Command::CheckNone:
        // The six bulk commands share RunBulkPictureCommand, each passing the constant that names
        // its operation.
        RunBulkPictureCommand(kCheckNone);
        break;
    case Command::CheckAll:
        RunBulkPictureCommand(kCheckAll);
        break;
    case Command::InvertChecked:
        RunBulkPictureCommand(kInvertChecked);
        break;
    case Command::DeleteChecked:
        RunBulkPictureCommand(kDeleteChecked);
        break;
    case Command::CopyChecked:
        RunBulkPictureCommand(kCopyChecked);
        break;
    case Command::MoveChecked:
        RunBulkPictureCommand(kMoveChecked);
        break;
    case Command::ExportPictures:
        // The export takes the task filter of the main pictures view, not of the search view, even
        // when the search tab is active.
        RunExportCommand(picturesView_->TaskFilter(), services_, this);
        break;
    case Command::WallpaperCentered:
        ApplyWallpaper(WallpaperMode::Centered);
        break;
    case Command::WallpaperTiled:
        ApplyWallpaper(WallpaperMode::Tiled);
        break;
    case Command::WallpaperRestore:
        ApplyWallpaper(WallpaperMode::Restore);
        break;
    case Command::PictureProperties:
        ShowCurrentPictureProperties();
        break;
    case Command::ToggleToolbar:
        toolbar_->setVisible(checked);
        break;
    case Command::ToggleStatusBar:
        statusBar()->setVisible(checked);
        break;
    case Command::ToggleProjectWindow:
        projectDock_->setVisible(checked);
        break;
    case Command::TogglePreviewWindow:
        previewDock_->setVisible(checked);
        break;
    case Command::ThumbnailMode:
    case Command::DetailMode:
        // Both modes pass the command on; ShowPicturesIn picks detail mode only for
        // Command::DetailMode.
        ShowPicturesIn(command);
        break;
    case Command::SortByName:
    case Command::SortBySize:
    case Command::SortByType:
    case Command::SortByCreateTime:
    case Command::SortByDownloadTime:
    case Command::SortByNotes:
    case Command::SortByReferrer:
    case Command::SortByWidth:
    case Command::SortByHeight:
    case Command::SortByArea:
    case Command::SortByDefinition:
        // The eleven sort keys share one handler, which maps the command to its key through
        // kSortCommands.
        SortPicturesBy(command);
        break;
    case Command::SortAscending:
    case Command::SortDescending:
        // SortAscending gives true and SortDescending gives false; the key stays as it is.
        SortPicturesDirection(command == Command::SortAscending);
        break;
    case Command::Options:
        ShowOptions();
        break;
    case Command::HelpContents:
        // Each help command opens its own page by file name through ShowHelp.
        ShowHelp(HelpPage(QStringLiteral("index.htm")));
        break;
    case Command::HelpSearch:
        ShowHelp(HelpPage(QStringLiteral("search.htm")));
        break;
    case Command::HelpIndex:
        ShowHelp(HelpPage(QStringLiteral("helpindex.htm")));
        break;
    case Command::WhatsThis:
        QWhatsThis::enterWhatsThisMode();
        break;
    case Command::Homepage:
        // The homepage address is a Latin-1 constant, opened through the frame's openUrl service.
        services_.openUrl(QUrl(QString::fromLatin1(kHomepageAddress)));
        break;
    case Command::About:
        ShowAbout();
        break;
    case Command::ViewPicture:
        OpenViewer();
        break;
    case Command::CloseViewer:
        CloseViewer();
        break;
    case Command::ShellOpen:
        // ShellOpen gets the path last set by SetShownPicture, which may be empty when no picture
        // is shown.
        ShellOpen(shownPicture_, services_.openUrl);
        break;
    case Command::ShellEdit:
        EditShownPicture();
        break;
    case Command::ShowInBrowser:
        ShowCurrentPictureInBrowser();
        break;
    }
}

} // namespace fotorake
