/*
 * Builds the main window and carries out the commands that the frame owns. The constructor creates
 * the views first, because the project panel and the run monitor view need them. It then builds
 * one QAction per command-table row, which the menus, toolbar and context menus all share. Each
 * action's trigger goes to RunCommand. Enable and check states are recomputed in one deferred
 * pass, which a zero-interval single-shot timer gathers from any number of requests. A download
 * starts off the GUI thread in StartDownload and ends through the run observer's runEnded signal;
 * the window layout is saved to settings on close and restored at start-up.
 */
#include "ui/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWhatsThis>
#include <QWhatsThisClickedEvent>

#include "analysis/scriptbox_program.h"
#include "engine/run_start.h"
#include "engine/run_texts.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "model/system_options.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "ui/app/gui_thread_call.h"
#include "ui/app/gui_thread_prompter.h"
#include "ui/app/help_pages.h"
#include "ui/app/resources.h"
#include "ui/app/run_off_gui_thread.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/dialog_progress.h"
#include "ui/dialogs/help_window.h"
#include "ui/dialogs/option_pages.h"
#include "ui/dialogs/set_password_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/main/command_menus.h"
#include "ui/main/frame_services.h"
#include "ui/main/main_tab_bar.h"
#include "ui/pictures/bulk_commands.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/search_command.h"
#include "ui/pictures/search_form.h"
#include "ui/pictures/search_view.h"
#include "ui/pictures/similar_pictures_view.h"
#include "ui/project/profile_editor.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"
#include "ui/project/task_editor.h"
#include "ui/run/gui_run.h"
#include "ui/run/monitor_view.h"
#include "ui/run/report_view.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/preview_pane.h"

namespace fotorake
{

namespace
{
// Settings section holding the base64 "Geometry" and "State" values written by SaveLayout and read
// by RestoreLayout.
constexpr const char* kLayoutSection = "WindowsInfo";
// saveState/restoreState match toolbars by object name, so this name must stay the same between
// sessions.
const QString kToolbarName = QStringLiteral("toolbar");
// The toolbar's object name in layouts saved before commands had names; read once, then saved anew.
const QString kOldToolbarName = QStringLiteral("c59392");

// The widget itself when it takes the focus (or hands it on), else its first control that takes it by Tab.
void FocusFirstControl(QWidget& view)
{
    // A focus proxy or any focus policy means the widget handles focus itself, so it gets the
    // focus directly.
    if (view.focusProxy() != nullptr || view.focusPolicy() != Qt::NoFocus)
    {
        view.setFocus(Qt::TabFocusReason);
        return;
    }
    // The focus chain is circular, so the walk ends when it comes back to the view; if no
    // descendant qualifies, the focus stays where it was.
    for (QWidget* next = view.nextInFocusChain(); next != &view; next = next->nextInFocusChain())
    {
        if (view.isAncestorOf(next) && next->isVisibleTo(&view) && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus))
        {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// An object name as a saved layout holds it.
QByteArray Streamed(const QString& name)
{
    // Written with the stream's default version; RestoreLayout searches a saved layout's bytes for
    // this sequence.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << name;
    return bytes;
}

QString FromView(std::string_view text)
{
    // A string_view need not end in a null, so the length is passed explicitly; the text is read
    // as UTF-8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// QTabWidget takes its bar only from a subclass.
class MainTabWidget final : public QTabWidget
{
public:
    // The bar is set in the constructor, before BuildViews adds any tab.
    explicit MainTabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new MainTabBar(this)); }
};

// Tab indexes in the order BuildViews adds the tabs; currentTab_ and the tab switches compare
// against these.
enum MainTab
{
    kPicturesTab = 0,
    kSearchTab = 1,
    kReportTab = 2,
    kOptionTab = 3,
    kMonitorTab = 4,
    kSimilarTab = 5,
};
} // namespace

// Member order matters here: run_ exists before BuildViews, which connects to its observer and
// gives its monitor to the Monitor view. Actions exist before menus and toolbar, which look them
// up with at(). Views exist before docks, whose panel takes references to them.
MainWindow::MainWindow(FrameServices& services, QWidget* parent) : QMainWindow(parent), services_(services)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(ResourceIcon(128));
    // Single-shot with zero interval: it fires once control returns to the event loop, so several
    // RequestEnableUpdate calls lead to one UpdateEnables.
    enableTimer_.setSingleShot(true);
    enableTimer_.setInterval(0);
    connect(&enableTimer_, &QTimer::timeout, this, &MainWindow::UpdateEnables);
    run_ = std::make_unique<GuiRun>(
        *this,
        [this](const PictureRecord& picture, const QImage& thumbnail) { ShowRecordedPicture(picture, thumbnail); },
        services_.prompter);
    connect(&run_->observer, &GuiRunObserver::runEnded, this, &MainWindow::OnRunEnded);
    connect(&run_->observer, &GuiRunObserver::runMessage, this,
            [this](const QString& text) { services_.prompter.ShowMessage(text.toStdString()); });
    // Refreshes the status-bar statistics once a second; StartDownload starts it and OnRunEnded
    // stops it.
    statisticsTimer_.setInterval(1000);
    connect(&statisticsTimer_, &QTimer::timeout, this, &MainWindow::ShowRunStatistics);

    // Lets other parts of the program open help pages in this window; the destructor clears it
    // again.
    services_.showHelp = [this](const QUrl& page) { ShowHelp(page); };
    BuildViews();
    BuildActions();
    BuildMenus();
    BuildToolbar();
    BuildStatusBar();
    BuildDocks();
    BuildViewer();
    ConnectPictureViews();
    // Read after BuildMenus, because RebuildRecentMenu inserts its entries into projectMenu_.
    recent_.Read(services_.settings);
    RebuildRecentMenu();
    // Filtered on the whole application, so a What's This link clicked in any widget reaches
    // eventFilter.
    qApp->installEventFilter(this);
    ApplyTitle();
    RequestEnableUpdate();
}

MainWindow::~MainWindow()
{
    // Removing the filter and clearing showHelp means no outside call reaches this window once
    // destruction has begun.
    qApp->removeEventFilter(this);
    services_.showHelp = nullptr;
    // The children go after this object's members: they must no longer reach the frame as they do.
    enableTimer_.stop();
    statisticsTimer_.stop();
    // Each listed sender is cut from every slot and lambda of this window, so signals emitted
    // while children are torn down call nothing here.
    for (QObject* sender : std::initializer_list<QObject*>{docking_, projectDock_, previewDock_, previewBar_, toolbar_,
                                                           tabs_, static_cast<QObject*>(&run_->observer)})
        sender->disconnect(this);
}

void MainWindow::BuildViews()
{
    // The stack holds the tabs at index 0; SwitchMainArea adds the profile editor at index 1 on
    // first use.
    central_ = new QStackedWidget(this);
    tabs_ = new MainTabWidget(central_);
    tabs_->setObjectName(QStringLiteral("MainTabs"));
    picturesView_ = new PicturesView(services_, tabs_);
    searchView_ = new SearchView(services_, tabs_);
    connect(searchView_->Form(), &SearchForm::searchRequested, this, &MainWindow::RunSearch);
    similarView_ = new SimilarPicturesView(services_, tabs_);
    connect(similarView_, &SimilarPicturesView::pictureChosen, this, &MainWindow::ShowChosenSimilarPicture);
    // A check changed among similar pictures changes marks shown in both lists, so both reload and
    // the enable rules run again.
    connect(similarView_, &SimilarPicturesView::picturesChecked, this,
            [this]
            {
                picturesView_->RefreshPictures();
                searchView_->RefreshPictures();
                RequestEnableUpdate();
            });
    reportView_ = new ReportView(services_.session, services_.pictures, services_.prompter, services_.openUrl, tabs_);
    // Created without a parent; setWidget reparents it into the scroll area, which then owns it.
    siteOption_ = new TaskEditor;
    auto* optionScroll = new QScrollArea(tabs_);
    optionScroll->setWidget(siteOption_);
    optionScroll->setWidgetResizable(true);
    optionScroll->setAccessibleName(tr("Option"));
    monitorView_ = new MonitorView(run_->objects.monitor, tabs_);
    connect(&run_->observer, &GuiRunObserver::connectionChanged, monitorView_, &MonitorView::SetConnectionStatus);
    // The add order must match MainTab, because the indexes are compared against those values.
    tabs_->addTab(picturesView_, ResourceIcon(295), tr("Pictures"));
    tabs_->addTab(searchView_, ResourceIcon(292), tr("Search"));
    tabs_->addTab(reportView_, ResourceIcon(300), tr("Report"));
    tabs_->addTab(optionScroll, ResourceIcon(291), tr("Option"));
    tabs_->addTab(monitorView_, ResourceIcon(294), tr("Monitor"));
    // After the five views, so that their places (which tests and habits know) stay as they are.
    tabs_->addTab(similarView_, CommandIcon(CommandInfo(Command::SimilarPictures)), tr("Similar Pictures"));
    // currentTab_ is set by hand: the first addTab already emitted currentChanged before the
    // connection below existed.
    tabs_->setCurrentIndex(kPicturesTab);
    currentTab_ = kPicturesTab;
    central_->addWidget(tabs_);
    setCentralWidget(central_);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::OnMainTabChanged);
}

void MainWindow::BuildDocks()
{
    // Nested docks let the project and preview windows split the left area between them.
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    // Created without a parent; the dock's setWidget takes ownership.
    docking_ = new ProjectPanel(services_, *siteOption_, *picturesView_, *searchView_);
    // The lambda reads currentTab_ when it is called, so the panel always sees the tab in front at
    // that moment.
    docking_->SetActiveMainTab([this] { return currentTab_; });
    projectDock_ = new QDockWidget(tr("Project Window"), this);
    projectDock_->setObjectName(QStringLiteral("ProjectWindow"));
    projectDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    projectDock_->setWidget(docking_);
    previewDock_ = new QDockWidget(tr("Preview Window"), this);
    previewDock_->setObjectName(QStringLiteral("PreviewWindow"));
    previewDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    previewBar_ = new PreviewPane(previewDock_);
    previewDock_->setWidget(previewBar_);
    // The preview's picture becomes shownPicture_, which feeds hasPicture in CurrentUiState.
    connect(previewBar_, &PreviewPane::shownPictureChanged, this, &MainWindow::SetShownPicture);
    addDockWidget(Qt::LeftDockWidgetArea, projectDock_);
    addDockWidget(Qt::LeftDockWidgetArea, previewDock_);

    connect(docking_, &ProjectPanel::titleChanged, this, &MainWindow::ApplyTitle);
    connect(docking_, &ProjectPanel::uiStateChanged, this, &MainWindow::RequestEnableUpdate);
    connect(docking_, &ProjectPanel::mainAreaSwitch, this, &MainWindow::SwitchMainArea);
    connect(docking_, &ProjectPanel::projectFileUsed, this, &MainWindow::NoteProjectFile);
    connect(docking_, &ProjectPanel::taskMenuRequested, this,
            [this](const QPoint& at) { ShowContextMenu(kInTaskMenu, at); });
    connect(docking_, &ProjectPanel::profileMenuRequested, this,
            [this](const QPoint& at) { ShowContextMenu(kInProfileMenu, at); });
    // Showing or hiding a dock must update the check on its toggle command.
    for (QDockWidget* dock : {projectDock_, previewDock_})
        connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::RequestEnableUpdate);
}

void MainWindow::BuildActions()
{
    for (const CommandRow& row : CommandTable())
    {
        // Parented to the window and added with addAction, so the shortcut works even when the
        // action sits in no visible menu or toolbar.
        auto* action = new QAction(ActionText(row), this);
        action->setObjectName(FromView(row.name));
        if (!row.key.empty())
            action->setShortcut(QKeySequence(FromView(row.key)));
        // The first line of the prompt becomes the status tip and the remaining lines the tool
        // tip. For example, "Opens a project\nOpen" gives the status tip "Opens a project" and the
        // tool tip "Open"; a prompt without a newline keeps the default tool tip.
        const QString prompt = CommandText(row.prompt);
        action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
        if (prompt.contains(QLatin1Char('\n')))
            action->setToolTip(prompt.section(QLatin1Char('\n'), 1));
        // A click on the "More help" link arrives as a WhatsThisClicked event, which eventFilter
        // sends to the help window or the browser.
        action->setWhatsThis(
            QStringLiteral("%1<br><a href=\"%2\">%3</a>")
                .arg(action->statusTip().toHtmlEscaped(), CommandHelp(row).toString(), tr("More help")));
        action->setCheckable(row.checkable);
        action->setIcon(CommandIcon(row));
        action->setIconVisibleInMenu(false);
        addAction(action);
        // The command is captured by value, so each action still names its own row after the loop
        // moves on.
        connect(action, &QAction::triggered, this, [this, command = row.command] { RunCommand(command); });
        actions_[row.command] = action;
    }
}

void MainWindow::BuildMenus()
{
    std::map<QString, QMenu*> menus;
    // Menus are created on first mention of their path. "A/B" becomes submenu B under menu A, and
    // its parent is found with at(). A parent path must therefore have been created by an earlier
    // row, or at() throws std::out_of_range.
    auto menuFor = [&](const QString& path) -> QMenu*
    {
        if (auto found = menus.find(path); found != menus.end())
            return found->second;
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        QMenu* menu = slash < 0 ? menuBar()->addMenu(CommandText(path.toStdString()))
                                : menus.at(path.left(slash))->addMenu(CommandText(path.mid(slash + 1).toStdString()));
        // The object name drops ampersands and spaces from the path: "&Project" gives
        // "menuProject", and "&View/Sort By" gives "menuView/SortBy".
        menu->setObjectName(QStringLiteral("menu") + QString(path).remove(QLatin1Char('&')).remove(QLatin1Char(' ')));
        menus[path] = menu;
        return menu;
    };
    for (const CommandRow& row : CommandTable())
    {
        if (row.menu.empty())
            continue;
        const QString path = FromView(row.menu);
        QMenu* menu = menuFor(path);
        // No separator is added to an empty menu, so no menu starts with one.
        if (row.separatorBefore && !menu->isEmpty())
            menu->addSeparator();
        menu->addAction(actions_.at(row.command));
    }
    // Throws if no row placed a command in "&Project"; RebuildRecentMenu needs this menu.
    projectMenu_ = menus.at(QStringLiteral("&Project"));
}

void MainWindow::BuildToolbar()
{
    toolbar_ = addToolBar(tr("Toolbar"));
    toolbar_->setObjectName(kToolbarName);
    for (const CommandRow* row : ToolbarCommands())
    {
        // A null entry in the toolbar list stands for a separator.
        if (row == nullptr)
            toolbar_->addSeparator();
        else
            toolbar_->addAction(actions_.at(row->command));
    }
    // Keeps the ToggleToolbar check in step when the user closes the toolbar from its context
    // menu.
    connect(toolbar_, &QToolBar::visibilityChanged, this, &MainWindow::RequestEnableUpdate);
}

void MainWindow::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    statisticsPane_ = new QLabel(bar);
    statisticsPane_->setObjectName(QStringLiteral("StatusPane1"));
    statisticsPane_->setAccessibleName(tr("Run statistics"));
    // At least the width of the usual figures, and wider when the text needs it: the pane never cuts it.
    statisticsPane_->setMinimumWidth(434);
    statisticsPane_->setTextFormat(Qt::PlainText);
    // As a permanent widget it sits at the right and is not covered by status tips shown in the
    // bar.
    bar->addPermanentWidget(statisticsPane_);
}

// Returns null for a command without an action; the internal code uses at(), which throws instead.
QAction* MainWindow::Action(Command command) const
{
    const auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

PictureViewPort& MainWindow::PicturesPort() const
{
    return *picturesView_;
}

PictureViewPort& MainWindow::SearchPort() const
{
    return *searchView_;
}

void MainWindow::StartUp(const QString& commandLineProject)
{
    // The project is opened before the views select their first task, so they show its content.
    docking_->Start(commandLineProject);
    picturesView_->SelectTask(0, true);
    searchView_->SelectTask(0, true);
    ApplyTitle();
    RefreshReport();
    // The layout is restored before the window is first shown; with no saved layout, or geometry
    // that cannot be restored, the window opens maximised.
    if (RestoreLayout())
        show();
    else
        showMaximized();
}

UiState MainWindow::CurrentUiState() const
{
    UiState state;
    state.running = running_;
    state.profilesTab = docking_->CurrentKind() == ProjectPanel::kProfiles;
    state.taskItemSelected = docking_->TaskSelected();
    state.profileItemSelected = docking_->ProfileSelected();
    state.autoSelect = services_.options.autoSelect != 0;
    // False while the profile editor is in front, even if the tab widget still has Pictures or
    // Search current.
    state.pictureViewActive =
        central_->currentWidget() == tabs_ && (currentTab_ == kPicturesTab || currentTab_ == kSearchTab);
    state.recentCount = static_cast<int>(recent_.Entries().size());
    // The preview owns the current picture; the views reach it through their current-picture signal.
    state.hasPicture = !shownPicture_.isEmpty();
    // With no current picture view or no current picture, pictureChecked keeps the value UiState
    // gives it.
    if (currentPictureView_ != nullptr)
    {
        const auto picture = currentPictureView_->CurrentPicture();
        state.pictureChecked = picture && picture->state == kPictureChecked;
    }
    return state;
}

void MainWindow::SetRunning(bool running)
{
    running_ = running;
    RequestEnableUpdate();
}

void MainWindow::RequestEnableUpdate()
{
    // Restarting an active timer would only postpone the pass, so a pass already pending is left
    // alone.
    if (!enableTimer_.isActive())
        enableTimer_.start();
}

void MainWindow::UpdateEnables()
{
    const UiState state = CurrentUiState();
    // Every table command gets its enable state from the same snapshot, so the states agree with
    // each other.
    for (const auto& [command, action] : actions_)
        action->setEnabled(CommandEnabled(command, state));
    actions_.at(Command::CheckPicture)->setChecked(state.pictureChecked);
    // Before the window is shown, its children report themselves as invisible, so the toolbar and
    // status bar checks stay on until the window appears.
    actions_.at(Command::ToggleToolbar)->setChecked(toolbar_->isVisible() || !isVisible());
    actions_.at(Command::ToggleStatusBar)->setChecked(statusBar()->isVisible() || !isVisible());
    // isHidden reflects an explicit hide only, so the docks' checks do not depend on whether the
    // window is visible.
    actions_.at(Command::ToggleProjectWindow)->setChecked(!projectDock_->isHidden());
    actions_.at(Command::TogglePreviewWindow)->setChecked(!previewDock_->isHidden());
    UpdatePictureMarks();
    // The recent entries are not in actions_, so they take their enable state from the
    // RecentProjects placeholder's rule.
    const bool recentEnabled = CommandEnabled(Command::RecentProjects, state);
    for (QAction* action : recentActions_)
        action->setEnabled(recentEnabled);
}

void MainWindow::ApplyTitle()
{
    setWindowTitle(QString::fromStdString(services_.session.WindowTitle()));
}

void MainWindow::NoteProjectFile(const QString& path)
{
    // The list is written and flushed at once, not at exit; the Flush result is not checked.
    recent_.Add(path);
    recent_.Write(services_.settings);
    static_cast<void>(services_.settings.Flush());
    RebuildRecentMenu();
}

void MainWindow::RebuildRecentMenu()
{
    // Deleting an action removes it from the menu, so the old entries disappear before the new
    // ones are inserted.
    for (QAction* action : recentActions_)
        delete action;
    recentActions_.clear();
    QAction* placeholder = actions_.at(Command::RecentProjects);
    const QStringList& entries = recent_.Entries();
    for (int index = 0; index < entries.size(); ++index)
    {
        // Entries are inserted before the placeholder, so they take its place in the menu. Object
        // names count from 1, giving recent1, recent2, and so on.
        auto* action = new QAction(RecentProjects::MenuText(index, entries[index]), projectMenu_);
        action->setObjectName(QStringLiteral("recent%1").arg(index + 1));
        action->setStatusTip(placeholder->statusTip());
        const QString path = entries[index];
        // The path is captured by value, so the entry still opens its own file after the list
        // changes.
        connect(action, &QAction::triggered, this, [this, path] { OpenProjectByPath(path); });
        projectMenu_->insertAction(placeholder, action);
        recentActions_.push_back(action);
    }
    // The placeholder appears only when there are no entries, and supplies the status tip that
    // each entry copies.
    placeholder->setVisible(entries.isEmpty());
    RequestEnableUpdate();
}

void MainWindow::OpenProjectByPath(const QString& path)
{
    if (running_)
    {
        services_.prompter.ShowMessage(
            tr("The project is still downloading; please abort or pause it first.").toStdString());
        return;
    }
    // The views reset only when the panel reports that the project opened.
    if (docking_->OpenProject(path))
        ShowOpenedProject();
}

void MainWindow::ShowOpenedProject()
{
    // The similar groups are marked out of date because the set of pictures has changed.
    similarView_->PicturesChanged();
    RefreshReport();
    tabs_->setCurrentIndex(kPicturesTab);
    picturesView_->SelectTask(0, true);
    searchView_->SelectTask(0, true);
}

void MainWindow::OnOpenRequest(const QString& path)
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // An empty path only brings the window forward.
    if (!path.isEmpty())
        OpenProjectByPath(path);
}

void MainWindow::ShowStartupMessage(const std::string& message)
{
    services_.prompter.ShowMessage(message);
}

void MainWindow::OnMainTabChanged(int index)
{
    // Each list reloads when shown, because commands run elsewhere may have changed its pictures'
    // marks.
    if (index == kPicturesTab || index == kSearchTab)
        (index == kPicturesTab ? picturesView_ : searchView_)->RefreshPictures();
    // Checks set in the other views reach no one else: the groups are made anew each time they are shown.
    if (index == kSimilarTab)
        similarView_->Regroup();
    // Set before the focus move and the enable request, which read the new current tab.
    currentTab_ = index;
    // The keys go to the view just chosen, so that the arrows move in the picture grid without a click.
    if (QWidget* view = tabs_->widget(index); view != nullptr)
        FocusFirstControl(*view);
    RequestEnableUpdate();
}

void MainWindow::SwitchMainArea(int oldKind, int newKind)
{
    // A switch between two equal kinds changes nothing.
    if (oldKind == newKind)
        return;
    if (newKind == ProjectPanel::kProfiles)
    {
        // The editor is built on first use, in a scroll area that becomes central_ index 1, after
        // tabs_ at 0.
        if (profileEditor_ == nullptr)
        {
            profileEditor_ = new ProfileEditor;
            auto* scroll = new QScrollArea(central_);
            scroll->setWidget(profileEditor_);
            scroll->setWidgetResizable(true);
            central_->addWidget(scroll);
            docking_->AttachProfileEditor(profileEditor_);
        }
        central_->setCurrentIndex(1);
    }
    else
        central_->setCurrentWidget(tabs_);
    RequestEnableUpdate();
}

void MainWindow::ShowContextMenu(CommandPlace place, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(ContextMenuName(place));
    // Runs the enable pass at once rather than through the timer, because exec blocks and the menu
    // must open with current states.
    UpdateEnables();
    // The menu only borrows the window's actions; destroying it on return leaves them in place.
    FillContextMenu(menu, place, [this](const CommandRow& row) { return actions_.at(row.command); });
    menu.exec(globalPos);
}

RunMonitor& MainWindow::Monitor() const
{
    return run_->objects.monitor;
}

void MainWindow::RefreshReport()
{
    reportView_->RefreshReport();
}

void MainWindow::ShowRecordedPicture(const PictureRecord& picture, const QImage& thumbnail)
{
    // Reached through the callback given to GuiRun; the similar groups become out of date with
    // each new picture.
    picturesView_->ShowRecordedPicture(picture, thumbnail);
    similarView_->PicturesChanged();
}

void MainWindow::StartDownload()
{
    const auto& records = services_.session.Project().Records();
    // TaskTakesPart decides which records count as enabled tasks; without one, no run starts.
    if (std::none_of(records.begin(), records.end(), TaskTakesPart))
    {
        services_.prompter.ShowMessage(
            tr("There are no enabled tasks in this project; please add or enable a task first.").toStdString());
        return;
    }
    // Editor fields are written into the project first, so the run reads what is on screen.
    docking_->StoreEditors();
    // Set before the start, so the commands are disabled while the loading dialog is up.
    SetRunning(true);
    // A project without a path may receive one during the start. The path is then shown and added
    // to the recent list below.
    const bool wasNew = services_.session.ProjectPath().empty();
    if (services_.pictures != nullptr)
        services_.pictures->UseOptions(services_.options);
    ProgressDialog loading(ProgressDialog::PauseLoad(), this);
    PauseLoadDialogProgress loadingProgress(loading);
    GuiThreadPrompter prompter(services_.prompter);
    // Start runs off the GUI thread, so the panel's file chooser is called on the GUI thread
    // through CallOnGuiThread, and the prompter through GuiThreadPrompter.
    const auto chooseFile = [choose = docking_->SaveChooser()](const std::filesystem::path& proposal)
    { return CallOnGuiThread([&] { return choose(proposal); }); };
    const RunStartRequest request{services_.session, chooseFile, prompter, loadingProgress, std::nullopt, std::nullopt};
    const std::filesystem::path scriptbox = ScriptboxProgram();
    // Reading a paused run's links back takes a while; the run's first reports wait until the window has
    // taken in that the run is on.
    run_->observer.Hold();
    // An empty optional from RunOffGuiThread counts as a start that did not happen.
    const bool started =
        RunOffGuiThread([&] { return run_->objects.Start(request, services_.options, services_.pictures, scriptbox); })
            .value_or(false);
    loading.hide();
    if (wasNew && !services_.session.ProjectPath().empty())
    {
        docking_->ShowProjectName();
        NoteProjectFile(QString::fromStdString(services_.session.ProjectPath().string()));
    }
    ApplyTitle();
    if (started)
    {
        monitorView_->BeginRun(static_cast<int>(services_.options.threads));
        docking_->MarkRunning();
        statisticsTimer_.start();
    }
    // Clears the flag again when the start failed.
    SetRunning(started);
    // Released after running_ is set, so reports held back during the start arrive at a window
    // that already treats the run as on.
    run_->observer.Release();
}

void MainWindow::ShowRunStatistics()
{
    // Each call takes a fresh sample from the monitor and shows its figures, total kilobytes and
    // elapsed time.
    const RunSample sample = run_->objects.monitor.Sample();
    statisticsPane_->setText(
        QString::fromStdString(RunStatisticsText(sample.figures, sample.totalKilobytes, sample.elapsed)));
}

void MainWindow::OnRunEnded()
{
    monitorView_->EndRun();
    // FinishRun joins the run's threads. It is called only after RunEnded, when every worker has left
    // its blocking AddPicture: joining any earlier, the GUI thread could wait for a worker that waits
    // for the GUI thread.
    static_cast<void>(run_->objects.monitor.FinishRun());
    // A final sample, taken after the threads have finished, fills the monitor and the report's
    // links-not-taken.
    const RunSample sample = run_->objects.monitor.Sample();
    monitorView_->ShowSample(sample);
    reportView_->ShowLinksNotTaken(sample.figures);
    docking_->EndOfRun();
    statisticsTimer_.stop();
    // One last update after the timer stops, so the pane keeps the final figures.
    ShowRunStatistics();
    SetRunning(false);
    RefreshReport();
}

void MainWindow::MaintainDatabase(Command command)
{
    // Without a picture database there is nothing to maintain, and no message is shown.
    if (services_.pictures == nullptr)
        return;
    PictureLibrary& pictures = *services_.pictures;
    ProgressDialog dialog(ProgressDialog::Maintenance(), this);
    MaintenanceDialogProgress progress(dialog);
    dialog.show();
    // The message is chosen before the work; any command besides the two thumbnail ones counts as
    // optimizing project data.
    std::string_view failure = PictureLibrary::kOptimizeProjectFailed;
    if (command == Command::RebuildThumbnails)
        failure = PictureLibrary::kRebuildThumbnailsFailed;
    else if (command == Command::OptimizeThumbnails)
        failure = PictureLibrary::kOptimizeThumbnailsFailed;
    const auto result = RunOffGuiThread(
        [&]
        {
            switch (command)
            {
            case Command::RebuildThumbnails:
                return pictures.RebuildThumbnails(progress);
            case Command::OptimizeThumbnails:
                return pictures.OptimizeThumbnails(progress);
            default:
                return pictures.OptimizeProjectData(progress);
            }
        });
    dialog.hide();
    // An empty result counts as failed. kMaintenanceDone reopens the project from its path so the
    // views reload; any other result does nothing more.
    if (result.value_or(PictureLibrary::kMaintenanceFailed) == PictureLibrary::kMaintenanceFailed)
        services_.prompter.ShowMessage(failure);
    else if (*result == PictureLibrary::kMaintenanceDone)
        OpenProjectByPath(QString::fromStdString(services_.session.ProjectPath().string()));
}

void MainWindow::NewTask()
{
    if (!docking_->NewTask())
        services_.prompter.ShowMessage(tr("Sorry, can't add a new starting address; memory may be low.").toStdString());
}

void MainWindow::NewProfile()
{
    if (!docking_->NewProfile())
        services_.prompter.ShowMessage(tr("Sorry, can't create a new profile; memory may be low.").toStdString());
}

void MainWindow::SetPassword()
{
    SetPasswordDialog dialog(services_.prompter, this);
    // The result of WritePassword is not checked.
    if (dialog.exec() == QDialog::Accepted)
        static_cast<void>(services_.session.WritePassword(dialog.Password().toStdString()));
}

void MainWindow::ShowOptions()
{
    // The dialog edits a copy, so a cancelled dialog leaves the live options untouched.
    SystemOptions working = services_.options;
    SettingsDialog dialog(services_.prompter, services_.showHelp, HelpPage(QStringLiteral("optionsdialogbox.htm")),
                          this);
    AddSystemOptionPages(dialog, working);
    dialog.SetTitle(tr("System options"));
    dialog.resize(620, 420);
    if (dialog.exec() != QDialog::Accepted)
        return;
    services_.options = working;
    // The values stay in effect for this session even when they could not be kept.
    if (services_.options.WriteSysOptions(services_.settings) == 0)
        services_.prompter.ShowMessage(
            tr("Can't save the options; please check the file's permissions and the free disk space.").toStdString());
    // The options feed CurrentUiState (autoSelect), so the enable rules run again.
    RequestEnableUpdate();
}

void MainWindow::ShowHelp(const QUrl& page)
{
    // Made on first use as a child of the window and kept for later calls.
    if (help_ == nullptr)
        help_ = new HelpWindow(HelpFolder(), services_.openUrl, this);
    // Only the file name is compared: any URL ending in search.htm opens the help search instead
    // of a page.
    if (QFileInfo(page.toLocalFile()).fileName() == QLatin1String("search.htm"))
        help_->ShowSearch();
    else
        help_->ShowPage(page);
}

void MainWindow::ShowAbout()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing is refused while a run is on; the event is ignored, so the window stays open.
    if (running_)
    {
        services_.prompter.ShowMessage(
            tr("The project is still downloading; please abort or pause it first.").toStdString());
        event->ignore();
        return;
    }
    docking_->CloseProject();
    // Settings and layout are saved before the player stops and the viewer is hidden, while the
    // window is still in its last state.
    picturesView_->SaveSettings();
    searchView_->SaveSettings();
    SaveLayout();
    previewBar_->Player().Stop();
    viewer_->hide();
    event->accept();
}

void MainWindow::SaveLayout()
{
    // Stored as base64 because the settings store holds text.
    services_.settings.Set(kLayoutSection, "Geometry", saveGeometry().toBase64().toStdString());
    services_.settings.Set(kLayoutSection, "State", saveState().toBase64().toStdString());
    static_cast<void>(services_.settings.Flush());
}

bool MainWindow::RestoreLayout()
{
    const auto geometry = services_.settings.Get(kLayoutSection, "Geometry");
    const auto state = services_.settings.Get(kLayoutSection, "State");
    // Either value missing means no usable layout, and StartUp shows the window maximised.
    if (!geometry || !state)
        return false;
    if (!restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*geometry))))
        return false;
    const QByteArray layout = QByteArray::fromBase64(QByteArray::fromStdString(*state));
    // A layout saved under the old toolbar name only matches if the toolbar briefly carries that
    // name. It is renamed back afterwards, so the next SaveLayout stores the new name.
    if (layout.contains(Streamed(kOldToolbarName)))
        toolbar_->setObjectName(kOldToolbarName);
    // The result of restoreState is not checked; once the geometry is restored, the layout counts
    // as restored.
    restoreState(layout);
    toolbar_->setObjectName(kToolbarName);
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WhatsThisClicked)
    {
        // Local file links open in the help window; any other link goes to openUrl. Either way the
        // event is consumed.
        const QUrl link(static_cast<QWhatsThisClickedEvent*>(event)->href());
        if (link.isLocalFile())
            ShowHelp(link);
        else
            services_.openUrl(link);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::SearchPictures()
{
    tabs_->setCurrentIndex(kSearchTab);
    // ShortcutFocusReason puts the caret in the first field, ready for typing.
    searchView_->Form()->FirstField()->setFocus(Qt::ShortcutFocusReason);
}

void MainWindow::RunSearch()
{
    // A cancelled search leaves an empty result list, which the view shows as well.
    const bool finished = SearchPicturesCommand(services_, *searchView_->Form(), this);
    // The task tree's root is selected only after a finished search; a tree without items is left
    // alone.
    if (QTreeWidgetItem* root = docking_->TaskTree()->topLevelItem(0); finished && root != nullptr)
        docking_->TaskTree()->setCurrentItem(root);
    // The tab switch and the first-task selection happen whether or not the search finished.
    tabs_->setCurrentIndex(kSearchTab);
    searchView_->SelectTask(0, true);
    if (finished)
        searchView_->List()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::RunBulkPictureCommand(int bulkCommand)
{
    // The int comes from the connection and is taken as a BulkCommand value.
    const auto command = static_cast<BulkCommand>(bulkCommand);
    if (RunBulkCommand(command, picturesView_->TaskFilter(), services_, this))
        picturesView_->RefreshPictures();
    // The search list holds copies of the same pictures: it shows their new marks when it is in front.
    if (command != kCopyChecked && currentTab_ == kSearchTab)
        searchView_->RefreshPictures();
    if (command != kCopyChecked)
        similarView_->PicturesChanged();
}

void MainWindow::ShowSimilarPictures()
{
    // Setting the current tab again would emit no currentChanged, so an already visible view
    // regroups directly. Otherwise the switch triggers the regroup in OnMainTabChanged.
    if (tabs_->currentWidget() == similarView_)
        similarView_->Regroup();
    else
        tabs_->setCurrentWidget(similarView_);
    similarView_->setFocus(Qt::ShortcutFocusReason);
}

void MainWindow::ShowChosenSimilarPicture(std::uint32_t id)
{
    // The task tree's root is selected before the picture, so the Pictures view's list can hold
    // it. The tab switch last refreshes that view through OnMainTabChanged.
    if (QTreeWidgetItem* root = docking_->TaskTree()->topLevelItem(0); root != nullptr)
        docking_->TaskTree()->setCurrentItem(root);
    picturesView_->SelectPicture(id);
    tabs_->setCurrentIndex(kPicturesTab);
}

} // namespace fotorake
