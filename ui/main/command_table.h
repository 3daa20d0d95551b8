#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace fotorake
{

// What decides whether a command is enabled; the frame gathers it whenever one of its inputs changes.
struct UiState
{
    bool running = false;             // from a successful Start until the run-finished message
    bool profilesTab = false;         // the project window shows its Profiles tab (else Tasks)
    bool taskItemSelected = false;    // the task tree's selection carries a task, not the project root
    bool profileItemSelected = false; // the profile tree's selection carries a profile, not the root
    bool hasPicture = false;          // the preview window shows a picture
    bool autoSelect = false;          // system option "Auto select new picture"
    bool pictureViewActive = false;   // the active main view is Pictures or Search
    bool pictureChecked = false;      // the shown picture is checked
    int recentCount = 0;              // entries in the recent-project list
};

enum class EnableRule
{
    Always,
    Idle,
    IdleTasksTab,
    TasksTab,
    RemoveTask, // Tasks tab, idle, a task selected
    Running,
    ProfilesTab,
    RemoveProfile, // Profiles tab, idle, a profile selected
    Editable,      // has picture, and not (running with auto selection)
    HasPicture,
    PictureView,
    Recent, // the list is not empty; never during a run, so no project is swapped under a crawl
};

// Every command of the desktop program, in the order of the table.
enum class Command
{
    NewProject,
    OpenProject,
    SaveProject,
    RebuildThumbnails,
    OptimizeThumbnails,
    OptimizeProjectData,
    SetPassword,
    RecentProjects, // the placeholder that the recent-project entries replace
    Exit,
    NewTask,
    RemoveTask,
    RenameTask,
    EnableAllTasks,
    DisableAllTasks,
    Start,
    Pause,
    Abort,
    NewProfile,
    RemoveProfile,
    RenameProfile,
    SearchPictures,
    SimilarPictures,
    DeletePicture,
    CopyPicture,
    MovePicture,
    CheckPicture,
    CheckNone,
    CheckAll,
    InvertChecked,
    DeleteChecked,
    CopyChecked,
    MoveChecked,
    ExportPictures,
    WallpaperCentered,
    WallpaperTiled,
    WallpaperRestore,
    PictureProperties,
    ToggleToolbar,
    ToggleStatusBar,
    ToggleProjectWindow,
    TogglePreviewWindow,
    ThumbnailMode,
    DetailMode,
    SortByName,
    SortBySize,
    SortByType,
    SortByCreateTime,
    SortByDownloadTime,
    SortByNotes,
    SortByReferrer,
    SortByWidth,
    SortByHeight,
    SortByArea,
    SortByDefinition,
    SortAscending,
    SortDescending,
    Options,
    HelpContents,
    HelpSearch,
    HelpIndex,
    WhatsThis,
    Homepage,
    About,
    ViewPicture,
    CloseViewer,
    ShellOpen,
    ShellEdit,
    ShowInBrowser,
};

// The context menus a command appears in, besides its place in the menu bar.
enum CommandPlace : std::uint8_t
{
    kInNoContextMenu = 0,
    kInTaskMenu = 1,
    kInProfileMenu = 2,
    kInPicturesMenu = 4, // the Pictures view's list
    kInSearchMenu = 8,   // the Search view's list
    kInViewerMenu = 16,  // the full-screen viewer
};

// One command of the desktop program. menu is "&Project" or "&Project/&Database" (empty: reached only by
// context menus and keys); rows are in menu order. The name is the action's object name, the icon's file
// name (res/icons/<name>.svg) and the help anchor (commands.htm#<name>).
struct CommandRow
{
    Command command = Command::NewProject;
    std::string_view name = {};
    std::string_view menuText = {}; // text before "\t" is the action's text, after it the key shown
    std::string_view key = {};      // the shortcut; empty when none or when the lists handle the key
    std::string_view prompt = {};   // status line before "\n", tooltip after it
    EnableRule rule = EnableRule::Always;
    std::string_view menu = {};
    bool separatorBefore = false;
    bool checkable = false;
    // Place on the toolbar, in ascending order; 0: not there. A change of the tens starts a new group.
    int toolbarSlot = 0;
    // Place in the picture and viewer context menus, as toolbarSlot; task and profile menus follow the table.
    int contextSlot = 0;
    std::uint8_t places = kInNoContextMenu;
    // The desktop theme's icon, preferred to ours when the theme has it.
    std::string_view themeIcon = {};
};

[[nodiscard]] std::span<const CommandRow> CommandTable();
[[nodiscard]] const CommandRow& CommandInfo(Command command);
// The toolbar's commands in order, a null entry standing for a separator.
[[nodiscard]] std::span<const CommandRow* const> ToolbarCommands();
// The commands of one context menu in order, a null entry standing for a separator.
[[nodiscard]] std::span<const CommandRow* const> ContextMenuCommands(CommandPlace place);

[[nodiscard]] bool CommandEnabled(Command command, const UiState& state);

} // namespace fotorake
