#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QMainWindow>
#include <QTimer>
#include <QUrl>

#include "ui/main/command_table.h"
#include "ui/main/recent_projects.h"
#include "ui/pictures/search_view.h"

class QImage;
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QToolBar;

namespace fotorake
{

class ProjectPanel;
class HelpWindow;
class MonitorView;
class ReportView;
class RunMonitor;
class SimilarPicturesView;
class FullScreenViewer;
class PreviewPane;
class PicturesView;
class ProfileEditor;
class TaskEditor;
class PictureViewPort;
struct FrameServices;
struct GuiRun;
struct PictureRecord;
enum class WallpaperMode;

// The main window: the five tabbed views (or the profile editor in their place), the project and
// preview windows docked on the left, the menus, toolbar and status bar built from the command table,
// and the commands that the frame itself carries out.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(FrameServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens the start-up project and shows the window as it was left, or maximised the first time.
    void StartUp(const QString& commandLineProject);

    // The recent entries, a second launch and the file manager open a project here. Refused with the
    // message while a run goes on, so that no project is swapped under a crawl.
    void OpenProjectByPath(const QString& path);
    // A second launch's request: its project, or nothing to bring this window forward.
    void OnOpenRequest(const QString& path);
    // A message of the start-up (the script sandbox could not start), shown once the window is up.
    void ShowStartupMessage(const std::string& message);

    [[nodiscard]] QAction* Action(Command command) const;
    [[nodiscard]] UiState CurrentUiState() const;
    [[nodiscard]] bool Running() const { return running_; }
    // The running flag; the run commands set it.
    void SetRunning(bool running);

    [[nodiscard]] ProjectPanel* ProjectWindow() const { return docking_; }
    [[nodiscard]] QTabWidget* MainTabs() const { return tabs_; }
    [[nodiscard]] TaskEditor* TaskEditorPane() const { return siteOption_; }
    [[nodiscard]] ProfileEditor* ProfileEditorPane() const { return profileEditor_; }
    [[nodiscard]] PictureViewPort& PicturesPort() const;
    [[nodiscard]] PictureViewPort& SearchPort() const;
    [[nodiscard]] PicturesView* PicturesTab() const { return picturesView_; }
    [[nodiscard]] SearchView* SearchTab() const { return searchView_; }
    [[nodiscard]] SimilarPicturesView* SimilarTab() const { return similarView_; }
    // The view whose selected picture the preview and the single-picture commands follow; none at first.
    [[nodiscard]] PicturesView* CurrentPictureView() const { return currentPictureView_; }
    [[nodiscard]] const RecentProjects& Recent() const { return recent_; }
    [[nodiscard]] MonitorView* MonitorTab() const { return monitorView_; }
    [[nodiscard]] ReportView* ReportTab() const { return reportView_; }
    [[nodiscard]] PreviewPane* Preview() const { return previewBar_; }
    [[nodiscard]] FullScreenViewer* Viewer() const { return viewer_; }
    // The one run monitor of the program, and the run objects around it.
    [[nodiscard]] RunMonitor& Monitor() const;
    [[nodiscard]] GuiRun& Run() const { return *run_; }

    // A picture the run has recorded in the picture database, on the GUI thread: the Pictures view shows it.
    void ShowRecordedPicture(const PictureRecord& picture, const QImage& thumbnail);

    // The title "Fotorake 1.0-" and the project path.
    void ApplyTitle();
    // The enable rules run again once control returns to the event loop, however many inputs changed.
    void RequestEnableUpdate();

    // The picture that the shell and wallpaper commands act on (the preview's); empty for none.
    void SetShownPicture(const QString& path);

    // The help window at a page of the help (F1, Help buttons, What's This links); made on first use.
    void ShowHelp(const QUrl& page);
    [[nodiscard]] HelpWindow* Help() const { return help_; }
    [[nodiscard]] const QString& ShownPicture() const { return shownPicture_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildViews();
    void BuildDocks();
    void BuildActions();
    void BuildMenus();
    void BuildToolbar();
    void BuildStatusBar();
    void BuildViewer();
    // Carries out a command of the table; every action of the window is connected here.
    void RunCommand(Command command);
    void ShowOpenedProject();
    void UpdateEnables();
    void RebuildRecentMenu();
    void NoteProjectFile(const QString& path);
    void SwitchMainArea(int oldKind, int newKind);
    void OnMainTabChanged(int index);
    void ShowContextMenu(CommandPlace place, const QPoint& globalPos);
    void SaveLayout();
    [[nodiscard]] bool RestoreLayout();

    void StartDownload();
    void OnRunEnded();
    void ShowRunStatistics();
    void MaintainDatabase(Command command);
    void RefreshReport();

    // The picture search and the commands on the checked pictures.
    // "Search Pictures": the Search tab, its form ready for typing.
    void SearchPictures();
    // The search the form asks for; its results shown in the Search tab.
    void RunSearch();
    void RunBulkPictureCommand(int bulkCommand);
    // "Similar Pictures": the Similar Pictures tab, its groups made anew.
    void ShowSimilarPictures();
    // A picture chosen among the similar ones becomes the current picture of the Pictures view, every task
    // shown so that it is there.
    void ShowChosenSimilarPicture(std::uint32_t id);

    void NewTask();
    void NewProfile();
    void SetPassword();
    void ShowOptions();
    void ShowAbout();

    // The picture views' commands and menus.
    void ConnectPictureViews();
    void ShowPicturesIn(Command mode);
    // A new key keeps the direction chosen; a new direction keeps the key.
    void SortPicturesBy(Command sortCommand);
    void SortPicturesDirection(bool ascending);
    void OnCurrentPictureChanged(PicturesView* view);
    void UpdatePictureMarks();
    [[nodiscard]] PicturesView* ActivePictureView() const;
    void ShowPictureMenu(CommandPlace place, const QPoint& globalPos);
    // The shown picture's commands: full-screen viewer, shell and wallpaper.
    void OpenViewer();
    void CloseViewer();
    void EditShownPicture();
    void ApplyWallpaper(WallpaperMode mode);
    void DeleteCurrentPicture();
    void CopyOrMoveCurrentPicture(bool move);
    void ToggleCurrentPictureCheck();
    void ShowCurrentPictureInBrowser();
    void ShowCurrentPictureProperties();
    // The picture a single-picture command acts on; none without a current picture or a database.
    [[nodiscard]] std::optional<std::uint32_t> CommandPictureId() const;
    void RemovePictureFromViews(std::uint32_t id);
    void ReloadPictureInViews(std::uint32_t id);

    FrameServices& services_;
    std::unique_ptr<GuiRun> run_;
    std::map<Command, QAction*> actions_;
    std::vector<QAction*> recentActions_;
    QMenu* projectMenu_ = nullptr;
    QStackedWidget* central_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    PicturesView* picturesView_ = nullptr;
    SearchView* searchView_ = nullptr;
    SimilarPicturesView* similarView_ = nullptr;
    PicturesView* currentPictureView_ = nullptr;
    TaskEditor* siteOption_ = nullptr;
    ProfileEditor* profileEditor_ = nullptr;
    ProjectPanel* docking_ = nullptr;
    QDockWidget* projectDock_ = nullptr;
    QDockWidget* previewDock_ = nullptr;
    PreviewPane* previewBar_ = nullptr;
    FullScreenViewer* viewer_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* statisticsPane_ = nullptr;
    MonitorView* monitorView_ = nullptr;
    ReportView* reportView_ = nullptr;
    HelpWindow* help_ = nullptr;
    QTimer statisticsTimer_;
    QTimer enableTimer_;
    RecentProjects recent_;
    bool running_ = false;
    int currentTab_ = -1;
    QString shownPicture_;
};

} // namespace fotorake
