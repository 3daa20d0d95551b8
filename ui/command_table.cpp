/*
 * Holds the program's commands as one constant table and answers questions about it. Each
 * CommandRow joins a command number with its menu text, menu path and an EnableRule. FindCommand
 * searches the rows by number. CommandEnabled turns a row's rule and the current UiState into
 * whether the command may run. ToolbarCommands gives the toolbar's order by number. Nothing here
 * changes at run time, so every returned span views static storage and stays valid for the whole
 * program.
 */
#include "ui/command_table.h"

#include <algorithm>
#include <array>

namespace
{
using R = EnableRule;

// kDatabase, kWallpaper and kSort repeat the text of kProject, kPicture and kView before a "/", so
// these strings must change together.
constexpr std::string_view kProject = "&Project";
constexpr std::string_view kDatabase = "&Project/&Database";
constexpr std::string_view kTask = "&Task";
constexpr std::string_view kProfile = "Pro&file";
constexpr std::string_view kPicture = "Pi&cture";
constexpr std::string_view kWallpaper = "Pi&cture/Set WallPaper";
constexpr std::string_view kView = "&View";
constexpr std::string_view kSort = "&View/Sort";
constexpr std::string_view kHelp = "&Help";

// The fourth value is true exactly on the rows whose numbers kToolbar lists, so the two must be
// kept in step. Some fifth values hold two texts split by a newline; others hold one or are empty.
// The last five rows have an empty menu string instead of one of the paths above.
constexpr std::array kCommands = {
    CommandRow{57600, "&New Project\tCtrl+N", "Ctrl+N", true, "Create a new project\nNew Project", R::IdleTasksTab,
               kProject},
    CommandRow{57601, "O&pen Project\tCtrl+O", "Ctrl+O", true, "Open an existing project\nOpen Project",
               R::IdleTasksTab, kProject},
    CommandRow{57603, "Sa&ve Project\tCtrl+S", "Ctrl+S", true, "Save the active project\nSave Project", R::Always,
               kProject},
    CommandRow{32887, "&Rebuild thumbnails", "", false, "Re-creates thumbnails database.", R::Idle, kDatabase, true},
    CommandRow{32888, "&Optimize thumbnails", "", false, "Optimizes the thumbnails database.", R::Idle, kDatabase},
    CommandRow{32889, "Optimize &project data", "", false, "Optimizes the project's database.", R::Idle, kDatabase},
    CommandRow{32891, "&Set Password", "", false, "Set a password for the active project.", R::Idle, kProject},
    CommandRow{kRecentProjectsCommand, "Projects...", "", false, "Open this Project", R::Recent, kProject, true},
    CommandRow{57665, "E&xit", "", false, "Quit the application; prompts to save documents\nExit", R::Always, kProject,
               true},
    CommandRow{32821, "&New Task\tCtrl+T", "Ctrl+T", true, "Create a new task.\nNew Task", R::TasksTab, kTask},
    CommandRow{32822, "&Remove Task", "", true, "Remove selected task and pictures of this task.\nRemove Task",
               R::RemoveTask, kTask},
    CommandRow{32803, "R&ename Task", "", false, "Rename current task.\nRename Task", R::TasksTab, kTask},
    CommandRow{32797, "Enable &All Tasks", "", false, "Enable all tasks.\nEnable All", R::TasksTab, kTask, true},
    CommandRow{32798, "&Disable All Tasks", "", false, "Disable all tasks.\nDisable All", R::TasksTab, kTask},
    CommandRow{32800, "&Start", "", true, "Start download enabled sites.\nStart", R::Idle, kTask, true},
    CommandRow{32792, "&Pause", "", true, "Pause current download.\nPause", R::Running, kTask},
    CommandRow{32813, "Ab&ort", "", true, "Abort current download.\nAbort", R::Running, kTask},
    CommandRow{32828, "&New Profile", "", false, "Create a new profile.\nNew Profile", R::ProfilesTab, kProfile},
    CommandRow{32829, "&Remove Profile", "", false, "Remove a profile.\nRemove Profile", R::RemoveProfile, kProfile},
    CommandRow{32841, "R&ename Profile", "", false, "Rename current profile.\nRename Profile", R::ProfilesTab,
               kProfile},
    CommandRow{32827, "&Search Pictures", "", true,
               "Searches for pictures matching specific criteria.\nSearch pictures", R::IdleTasksTab, kPicture},
    CommandRow{32844, "Delete\tDel", "", true, "Delete selected picture.\nDelete picture", R::Editable, kPicture, true},
    CommandRow{32845, "&Copy to...", "", true, "Copy selected picture to an other folder.\nCopy to...", R::Editable,
               kPicture},
    CommandRow{32846, "&Move to...", "", true, "Move selected picture to an other folder.\nMove to...", R::Editable,
               kPicture},
    CommandRow{32843, "Chec&k \tSpace", "", false, "Set current picture as checked.", R::HasPicture, kPicture, false,
               true},
    CommandRow{32860, "Check &None", "", false, "Uncheck all items in the task.", R::Idle, kPicture, true},
    CommandRow{32859, "Check &All", "", false, "Checks all items in the task.", R::Idle, kPicture},
    CommandRow{32858, "In&vert checked", "", false, "Toggles the checked state of all items in the task.", R::Idle,
               kPicture},
    CommandRow{32864, "Delete checked\tCtrl+Del", "Ctrl+Del", false,
               "Delete checked pictures.\nDelete checked pictures", R::Idle, kPicture},
    CommandRow{32869, "Copy checked to...", "", false,
               "Copy the checked pictures to an other folder.\nCopy checked pictures to...", R::Idle, kPicture},
    CommandRow{32862, "Move checked to...", "", false,
               "Moves the checked pictures to another folder.\nMove checked pictures to...", R::Idle, kPicture},
    CommandRow{32884, "&Centered\tCtrl+W", "Ctrl+W", false, "Uses this picture for the desktop wallpaper(Centered).",
               R::HasPicture, kWallpaper, true},
    CommandRow{32885, "Titled\tCtrl+Shift+W", "Ctrl+Shift+W", false,
               "Uses this picture for the desktop wallpaper(Tiled).", R::HasPicture, kWallpaper},
    CommandRow{32886, "&Restore\tAlt+W", "Alt+W", false, "Removes the desktop wallpaper.", R::Always, kWallpaper},
    CommandRow{32849, "&Properties", "", true, "Show current picture's properties.\nProperties", R::HasPicture,
               kPicture},
    CommandRow{59392, "&Toolbar", "", false, "Show or hide the toolbar\nToggle ToolBar", R::Always, kView, false, true},
    CommandRow{59393, "&Status Bar", "", false, "Show or hide the status bar\nToggle StatusBar", R::Always, kView,
               false, true},
    CommandRow{32832, "&Project Window", "", false, "Show or hide the project window\nToggle ProjectWin", R::Always,
               kView, false, true},
    CommandRow{32840, "Pre&view Window", "", false, "Show or hide the preview window\nToggle PreviewWin", R::Always,
               kView, false, true},
    CommandRow{32835, "Th&umbnails", "", true, "Shows picture items using thumbnail icons.\nView Thumbnail",
               R::PictureView, kView, true},
    CommandRow{32836, "&Detail", "", true, "Displays information about each item.\nView Detail", R::PictureView, kView},
    CommandRow{32871, "By &Name", "", false, "Sort by picture name", R::PictureView, kSort},
    CommandRow{32874, "By Si&ze", "", false, "Sort by picture's file size", R::PictureView, kSort},
    CommandRow{32872, "By &Type", "", false, "Sort by picture's type", R::PictureView, kSort},
    CommandRow{32875, "By &Create time", "", false, "By picture's create time", R::PictureView, kSort},
    CommandRow{32876, "By &Download time", "", false, "By picture's download time", R::PictureView, kSort},
    CommandRow{32877, "By N&otes", "", false, "By picture's notes", R::PictureView, kSort},
    CommandRow{32878, "By &Referrer", "", false, "", R::PictureView, kSort},
    CommandRow{32879, "By &Width", "", false, "By picture's width", R::PictureView, kSort},
    CommandRow{32880, "By &Height", "", false, "By picture's height", R::PictureView, kSort},
    CommandRow{32881, "By Width*Height", "", false, "By picture's Width*Height", R::PictureView, kSort},
    CommandRow{32882, "By Definition", "", false, "By picture's resolution", R::PictureView, kSort},
    CommandRow{32799, "&Options", "", true,
               "Brings up the Options dialog box for customizing Fotorake.\nChange options", R::Idle, kView, true},
    CommandRow{57667, "&Contents\tF1", "F1", false, "Display the table of contents for the online Help\nHelp Contents",
               R::Always, kHelp},
    CommandRow{32893, "&Search...", "", false, "Searchs the online Help.", R::Always, kHelp},
    CommandRow{32894, "&Index...", "", false, "Displays the Index to the online Help.", R::Always, kHelp},
    CommandRow{57669, "&What's This\tShift+F1", "Shift+F1", true,
               "Display help for clicked on buttons, menus and windows.\nHelp", R::Always, kHelp},
    CommandRow{32892, "Fotorake &Homepage", "", false, "Visit Fotorake's Homepage", R::Always, kHelp, true},
    CommandRow{57664, "&About Fotorake...", "", true,
               "Display program information, version number and copyright.\nAbout", R::Always, kHelp},
    CommandRow{32842, "&View\tEnter", "", false, "Open current picture in full screen mode.", R::HasPicture, ""},
    CommandRow{32850, "&Close\tESC", "", false, "Return to thumbnail list.", R::Always, ""},
    CommandRow{32847, "Shell &open", "", false, "Open current picture use system shell.", R::HasPicture, ""},
    CommandRow{32848, "Shell &edit", "", false, "Edit current picture with system shell.", R::HasPicture, ""},
    CommandRow{32855, "Show in &browser", "", false, "", R::Always, ""},
};

// 0 matches no row, so FindCommand gives null for it and CommandEnabled gives false. Every nonzero
// number here has a row in kCommands.
constexpr std::array kToolbar = {32821, 32822, 0,     32800, 32792, 32813, 0, 57600, 57601, 57603, 0,     32827,
                                 32799, 0,     32844, 32845, 32846, 32849, 0, 32835, 32836, 0,     57664, 57669};
} // namespace

// The span views the static array directly, in table order.
std::span<const CommandRow> CommandTable()
{
    return kCommands;
}

const CommandRow* FindCommand(int number)
{
    // A linear search that returns the first match, so a second row with the same number would
    // never be found.
    const auto* row = std::find_if(kCommands.begin(), kCommands.end(),
                                   [number](const CommandRow& command) { return command.number == number; });
    return row == kCommands.end() ? nullptr : row;
}

std::span<const int> ToolbarCommands()
{
    return kToolbar;
}

// An unknown number, 0 among them, is disabled before any rule is looked at.
bool CommandEnabled(int number, const UiState& state)
{
    const CommandRow* row = FindCommand(number);
    if (row == nullptr)
        return false;
    // Not running counts as idle, and any state that is not on the profiles tab counts as the
    // tasks tab.
    const bool idle = !state.running;
    const bool tasksTab = !state.profilesTab;
    switch (row->rule)
    {
    case R::Always:
        return true;
    case R::Idle:
        return idle;
    case R::IdleTasksTab:
        // New Project, Open Project and Search Pictures need both: no download running and the
        // tasks tab showing.
        return idle && tasksTab;
    case R::TasksTab:
        return tasksTab;
    case R::RemoveTask:
        // Example: on the tasks tab and idle, but with no task selected, this gives false.
        return tasksTab && idle && state.taskItemSelected;
    case R::Running:
        // Start is Idle and Pause and Abort are Running. At any moment either Start or Pause and
        // Abort are enabled, never both.
        return state.running;
    case R::ProfilesTab:
        return state.profilesTab;
    case R::RemoveProfile:
        // The profiles-tab counterpart of RemoveTask: idle, and a profile item selected.
        return state.profilesTab && idle && state.profileItemSelected;
    case R::Editable:
        // A picture is needed, and a download must not be running with autoSelect on. Example:
        // hasPicture true, running true, autoSelect false gives true; setting autoSelect true
        // gives false.
        return state.hasPicture && !(state.running && state.autoSelect);
    case R::HasPicture:
        return state.hasPicture;
    case R::PictureView:
        return state.pictureViewActive;
    case R::Recent:
        // Example: idle with recentCount 0 gives false, so the recent-projects entry stays
        // disabled until a project is remembered.
        return idle && state.recentCount > 0;
    }
    // Reached only for a rule value outside the cases above, and such a command stays disabled.
    return false;
}
