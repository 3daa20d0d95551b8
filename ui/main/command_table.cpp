/*
 * Holds one constant row per command, in enum order, giving its menu text, shortcut, prompt,
 * enable rule, menu path, toolbar and context-menu slots, places and icon. CommandInfo indexes the
 * rows by the enum, and two compile-time checks keep that valid. ToolbarCommands and
 * ContextMenuCommands filter the rows by a slot, sort them, and put a null entry between groups of
 * ten. Each list is built once on first use and returned as a span over static storage.
 * CommandEnabled combines a command's rule with the current UiState to decide whether it is
 * enabled.
 */
#include "ui/main/command_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include <QtGlobal>

namespace fotorake
{

namespace
{
using R = EnableRule;

// Menu paths kept as translatable source texts. QT_TRANSLATE_NOOP only marks them for extraction
// under the Command context and yields the literal unchanged, so they stay constexpr and
// CommandText translates them at run time.
constexpr std::string_view kProject = QT_TRANSLATE_NOOP("Command", "&Project");
// A slash separates a menu from a submenu inside it. The database rows have no places, so this
// path is never split by FillContextMenu.
constexpr std::string_view kDatabase = QT_TRANSLATE_NOOP("Command", "&Project/&Database");
constexpr std::string_view kTask = QT_TRANSLATE_NOOP("Command", "&Task");
constexpr std::string_view kProfile = QT_TRANSLATE_NOOP("Command", "Pro&file");
constexpr std::string_view kPicture = QT_TRANSLATE_NOOP("Command", "Pi&cture");
// The wallpaper rows use this path. In a context menu, FillContextMenu opens a submenu for them
// titled with the part after the last slash.
constexpr std::string_view kWallpaper = QT_TRANSLATE_NOOP("Command", "Pi&cture/Set Wallpaper");
constexpr std::string_view kView = QT_TRANSLATE_NOOP("Command", "&View");
// The sort rows have no places, so this submenu appears in no context menu.
constexpr std::string_view kSort = QT_TRANSLATE_NOOP("Command", "&View/Sort");
constexpr std::string_view kHelp = QT_TRANSLATE_NOOP("Command", "&Help");

// Rows must follow the Command enum, one per value. menuText may end in a tab and a key hint,
// while key is the shortcut itself. When key is empty, ActionText keeps the hint, as for Delete
// with Del or Check with Space. toolbarSlot and contextSlot order a row, and their tens digit
// forms its group; places is a bitmask of the context menus that show it. An empty menu path has
// no slash, so FillContextMenu adds such rows straight to the context menu.
constexpr std::array kCommands = {
    CommandRow{.command = Command::NewProject,
               .name = "new-project",
               .menuText = QT_TRANSLATE_NOOP("Command", "&New Project\tCtrl+N"),
               .key = "Ctrl+N",
               .prompt = QT_TRANSLATE_NOOP("Command", "Create a new project\nNew Project"),
               .rule = R::IdleTasksTab,
               .menu = kProject,
               .toolbarSlot = 30,
               .themeIcon = "document-new"},
    CommandRow{.command = Command::OpenProject,
               .name = "open-project",
               .menuText = QT_TRANSLATE_NOOP("Command", "O&pen Project\tCtrl+O"),
               .key = "Ctrl+O",
               .prompt = QT_TRANSLATE_NOOP("Command", "Open an existing project\nOpen Project"),
               .rule = R::IdleTasksTab,
               .menu = kProject,
               .toolbarSlot = 31,
               .themeIcon = "document-open"},
    CommandRow{.command = Command::SaveProject,
               .name = "save-project",
               .menuText = QT_TRANSLATE_NOOP("Command", "Sa&ve Project\tCtrl+S"),
               .key = "Ctrl+S",
               .prompt = QT_TRANSLATE_NOOP("Command", "Save the active project\nSave Project"),
               .rule = R::Always,
               .menu = kProject,
               .toolbarSlot = 32,
               .themeIcon = "document-save"},
    CommandRow{.command = Command::RebuildThumbnails,
               .name = "rebuild-thumbnails",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Rebuild thumbnails"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Re-creates thumbnails database."),
               .rule = R::Idle,
               .menu = kDatabase,
               .separatorBefore = true},
    CommandRow{.command = Command::OptimizeThumbnails,
               .name = "optimize-thumbnails",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Optimise thumbnails"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Optimises the thumbnails database."),
               .rule = R::Idle,
               .menu = kDatabase},
    CommandRow{.command = Command::OptimizeProjectData,
               .name = "optimize-project-data",
               .menuText = QT_TRANSLATE_NOOP("Command", "Optimise &project data"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Optimises the project's database."),
               .rule = R::Idle,
               .menu = kDatabase},
    CommandRow{.command = Command::SetPassword,
               .name = "set-password",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Set Password"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Set a password for the active project."),
               .rule = R::Idle,
               .menu = kProject},
    CommandRow{.command = Command::RecentProjects,
               .name = "recent-projects",
               .menuText = QT_TRANSLATE_NOOP("Command", "Projects..."),
               .prompt = QT_TRANSLATE_NOOP("Command", "Open this Project"),
               .rule = R::Recent,
               .menu = kProject,
               .separatorBefore = true},
    CommandRow{.command = Command::Exit,
               .name = "exit",
               .menuText = QT_TRANSLATE_NOOP("Command", "E&xit"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Quit the application; prompts to save documents\nExit"),
               .rule = R::Always,
               .menu = kProject,
               .separatorBefore = true},
    CommandRow{.command = Command::NewTask,
               .name = "new-task",
               .menuText = QT_TRANSLATE_NOOP("Command", "&New Task\tCtrl+T"),
               .key = "Ctrl+T",
               .prompt = QT_TRANSLATE_NOOP("Command", "Create a new task.\nNew Task"),
               .rule = R::TasksTab,
               .menu = kTask,
               .toolbarSlot = 10,
               .places = kInTaskMenu,
               .themeIcon = "list-add"},
    CommandRow{.command = Command::RemoveTask,
               .name = "remove-task",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Remove Task"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Remove selected task and pictures of this task.\nRemove Task"),
               .rule = R::RemoveTask,
               .menu = kTask,
               .toolbarSlot = 11,
               .places = kInTaskMenu,
               .themeIcon = "list-remove"},
    CommandRow{.command = Command::RenameTask,
               .name = "rename-task",
               .menuText = QT_TRANSLATE_NOOP("Command", "R&ename Task"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Rename current task.\nRename Task"),
               .rule = R::TasksTab,
               .menu = kTask,
               .places = kInTaskMenu},
    CommandRow{.command = Command::EnableAllTasks,
               .name = "enable-all-tasks",
               .menuText = QT_TRANSLATE_NOOP("Command", "Enable &All Tasks"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Enable all tasks.\nEnable All"),
               .rule = R::TasksTab,
               .menu = kTask,
               .separatorBefore = true},
    CommandRow{.command = Command::DisableAllTasks,
               .name = "disable-all-tasks",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Disable All Tasks"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Disable all tasks.\nDisable All"),
               .rule = R::TasksTab,
               .menu = kTask},
    CommandRow{.command = Command::Start,
               .name = "start",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Start"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Start download enabled sites.\nStart"),
               .rule = R::Idle,
               .menu = kTask,
               .separatorBefore = true,
               .toolbarSlot = 20,
               .themeIcon = "media-playback-start"},
    CommandRow{.command = Command::Pause,
               .name = "pause",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Pause"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Pause current download.\nPause"),
               .rule = R::Running,
               .menu = kTask,
               .toolbarSlot = 21,
               .themeIcon = "media-playback-pause"},
    CommandRow{.command = Command::Abort,
               .name = "abort",
               .menuText = QT_TRANSLATE_NOOP("Command", "Ab&ort"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Abort current download.\nAbort"),
               .rule = R::Running,
               .menu = kTask,
               .toolbarSlot = 22,
               .themeIcon = "media-playback-stop"},
    CommandRow{.command = Command::NewProfile,
               .name = "new-profile",
               .menuText = QT_TRANSLATE_NOOP("Command", "&New Profile"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Create a new profile.\nNew Profile"),
               .rule = R::ProfilesTab,
               .menu = kProfile,
               .places = kInProfileMenu},
    CommandRow{.command = Command::RemoveProfile,
               .name = "remove-profile",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Remove Profile"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Remove a profile.\nRemove Profile"),
               .rule = R::RemoveProfile,
               .menu = kProfile,
               .places = kInProfileMenu},
    CommandRow{.command = Command::RenameProfile,
               .name = "rename-profile",
               .menuText = QT_TRANSLATE_NOOP("Command", "R&ename Profile"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Rename current profile.\nRename Profile"),
               .rule = R::ProfilesTab,
               .menu = kProfile,
               .places = kInProfileMenu},
    CommandRow{.command = Command::SearchPictures,
               .name = "search-pictures",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Search Pictures"),
               .prompt =
                   QT_TRANSLATE_NOOP("Command", "Searches for pictures matching specific criteria.\nSearch pictures"),
               .rule = R::IdleTasksTab,
               .menu = kPicture,
               .toolbarSlot = 40,
               .themeIcon = "edit-find"},
    CommandRow{.command = Command::SimilarPictures,
               .name = "similar-pictures",
               .menuText = QT_TRANSLATE_NOOP("Command", "S&imilar Pictures"),
               .prompt =
                   QT_TRANSLATE_NOOP("Command", "Shows the pictures that look alike, in groups with the best copy "
                                                "first.\nSimilar pictures"),
               .rule = R::Always,
               .menu = kPicture,
               .toolbarSlot = 42},
    CommandRow{.command = Command::DeletePicture,
               .name = "delete-picture",
               .menuText = QT_TRANSLATE_NOOP("Command", "Delete\tDel"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Delete selected picture.\nDelete picture"),
               .rule = R::Editable,
               .menu = kPicture,
               .separatorBefore = true,
               .toolbarSlot = 50,
               .contextSlot = 12,
               .places = kInPicturesMenu | kInSearchMenu | kInViewerMenu,
               .themeIcon = "edit-delete"},
    CommandRow{.command = Command::CopyPicture,
               .name = "copy-picture",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Copy to..."),
               .prompt = QT_TRANSLATE_NOOP("Command", "Copy selected picture to another folder.\nCopy to..."),
               .rule = R::Editable,
               .menu = kPicture,
               .toolbarSlot = 51,
               .contextSlot = 20,
               .places = kInPicturesMenu | kInSearchMenu | kInViewerMenu,
               .themeIcon = "edit-copy"},
    CommandRow{.command = Command::MovePicture,
               .name = "move-picture",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Move to..."),
               .prompt = QT_TRANSLATE_NOOP("Command", "Move selected picture to another folder.\nMove to..."),
               .rule = R::Editable,
               .menu = kPicture,
               .toolbarSlot = 52,
               .contextSlot = 21,
               .places = kInPicturesMenu | kInSearchMenu | kInViewerMenu,
               .themeIcon = "go-jump"},
    CommandRow{.command = Command::CheckPicture,
               .name = "check-picture",
               .menuText = QT_TRANSLATE_NOOP("Command", "Chec&k\tSpace"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Set current picture as checked."),
               .rule = R::HasPicture,
               .menu = kPicture,
               .checkable = true,
               .contextSlot = 11,
               .places = kInPicturesMenu | kInSearchMenu | kInViewerMenu},
    CommandRow{.command = Command::CheckNone,
               .name = "check-none",
               .menuText = QT_TRANSLATE_NOOP("Command", "Check &None"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Uncheck all items in the task."),
               .rule = R::Idle,
               .menu = kPicture,
               .separatorBefore = true},
    CommandRow{.command = Command::CheckAll,
               .name = "check-all",
               .menuText = QT_TRANSLATE_NOOP("Command", "Check &All"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Checks all items in the task."),
               .rule = R::Idle,
               .menu = kPicture},
    CommandRow{.command = Command::InvertChecked,
               .name = "invert-checked",
               .menuText = QT_TRANSLATE_NOOP("Command", "In&vert checked"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Toggles the checked state of all items in the task."),
               .rule = R::Idle,
               .menu = kPicture},
    CommandRow{.command = Command::DeleteChecked,
               .name = "delete-checked",
               .menuText = QT_TRANSLATE_NOOP("Command", "Delete checked\tCtrl+Del"),
               .key = "Ctrl+Del",
               .prompt = QT_TRANSLATE_NOOP("Command", "Delete checked pictures.\nDelete checked pictures"),
               .rule = R::Idle,
               .menu = kPicture},
    CommandRow{.command = Command::CopyChecked,
               .name = "copy-checked",
               .menuText = QT_TRANSLATE_NOOP("Command", "Copy checked to..."),
               .prompt = QT_TRANSLATE_NOOP("Command",
                                           "Copy the checked pictures to another folder.\nCopy checked pictures to..."),
               .rule = R::Idle,
               .menu = kPicture},
    CommandRow{.command = Command::MoveChecked,
               .name = "move-checked",
               .menuText = QT_TRANSLATE_NOOP("Command", "Move checked to..."),
               .prompt = QT_TRANSLATE_NOOP(
                   "Command", "Moves the checked pictures to another folder.\nMove checked pictures to..."),
               .rule = R::Idle,
               .menu = kPicture},
    CommandRow{.command = Command::ExportPictures,
               .name = "export-pictures",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Export pictures..."),
               .prompt = QT_TRANSLATE_NOOP("Command", "Copies pictures into a folder under readable names, with "
                                                      "their facts beside them.\nExport pictures"),
               .rule = R::Idle,
               .menu = kPicture},
    CommandRow{.command = Command::WallpaperCentered,
               .name = "wallpaper-centered",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Centred\tCtrl+W"),
               .key = "Ctrl+W",
               .prompt = QT_TRANSLATE_NOOP("Command", "Uses this picture as the desktop wallpaper, centred."),
               .rule = R::HasPicture,
               .menu = kWallpaper,
               .separatorBefore = true,
               .contextSlot = 40,
               .places = kInPicturesMenu | kInSearchMenu | kInViewerMenu},
    CommandRow{.command = Command::WallpaperTiled,
               .name = "wallpaper-tiled",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Tiled\tCtrl+Shift+W"),
               .key = "Ctrl+Shift+W",
               .prompt = QT_TRANSLATE_NOOP("Command", "Uses this picture as the desktop wallpaper, tiled."),
               .rule = R::HasPicture,
               .menu = kWallpaper,
               .contextSlot = 41,
               .places = kInPicturesMenu | kInSearchMenu | kInViewerMenu},
    CommandRow{.command = Command::WallpaperRestore,
               .name = "wallpaper-restore",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Restore\tAlt+W"),
               .key = "Alt+W",
               .prompt = QT_TRANSLATE_NOOP("Command", "Removes the desktop wallpaper."),
               .rule = R::Always,
               .menu = kWallpaper,
               .contextSlot = 42,
               .places = kInPicturesMenu | kInSearchMenu | kInViewerMenu},
    CommandRow{.command = Command::PictureProperties,
               .name = "picture-properties",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Properties"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Show current picture's properties.\nProperties"),
               .rule = R::HasPicture,
               .menu = kPicture,
               .toolbarSlot = 53,
               .contextSlot = 50,
               .places = kInPicturesMenu | kInSearchMenu | kInViewerMenu,
               .themeIcon = "document-properties"},
    CommandRow{.command = Command::ToggleToolbar,
               .name = "toggle-toolbar",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Toolbar"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Show or hide the toolbar\nToggle Toolbar"),
               .rule = R::Always,
               .menu = kView,
               .checkable = true},
    CommandRow{.command = Command::ToggleStatusBar,
               .name = "toggle-status-bar",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Status Bar"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Show or hide the status bar\nToggle Status Bar"),
               .rule = R::Always,
               .menu = kView,
               .checkable = true},
    CommandRow{.command = Command::ToggleProjectWindow,
               .name = "toggle-project-window",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Project Window"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Show or hide the project window\nToggle Project Window"),
               .rule = R::Always,
               .menu = kView,
               .checkable = true},
    CommandRow{.command = Command::TogglePreviewWindow,
               .name = "toggle-preview-window",
               .menuText = QT_TRANSLATE_NOOP("Command", "Pre&view Window"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Show or hide the preview window\nToggle Preview Window"),
               .rule = R::Always,
               .menu = kView,
               .checkable = true},
    CommandRow{.command = Command::ThumbnailMode,
               .name = "thumbnail-mode",
               .menuText = QT_TRANSLATE_NOOP("Command", "Th&umbnails"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Shows picture items using thumbnail icons.\nView Thumbnail"),
               .rule = R::PictureView,
               .menu = kView,
               .separatorBefore = true,
               .checkable = true,
               .toolbarSlot = 60,
               .themeIcon = "view-list-icons"},
    CommandRow{.command = Command::DetailMode,
               .name = "detail-mode",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Detail"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Displays information about each item.\nView Detail"),
               .rule = R::PictureView,
               .menu = kView,
               .checkable = true,
               .toolbarSlot = 61,
               .themeIcon = "view-list-details"},
    CommandRow{.command = Command::SortByName,
               .name = "sort-by-name",
               .menuText = QT_TRANSLATE_NOOP("Command", "By &Name"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Sort by picture name"),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortBySize,
               .name = "sort-by-size",
               .menuText = QT_TRANSLATE_NOOP("Command", "By Si&ze"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Sort by picture's file size"),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortByType,
               .name = "sort-by-type",
               .menuText = QT_TRANSLATE_NOOP("Command", "By &Type"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Sort by picture's type"),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortByCreateTime,
               .name = "sort-by-create-time",
               .menuText = QT_TRANSLATE_NOOP("Command", "By &Create time"),
               .prompt = QT_TRANSLATE_NOOP("Command", "By picture's create time"),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortByDownloadTime,
               .name = "sort-by-download-time",
               .menuText = QT_TRANSLATE_NOOP("Command", "By &Download time"),
               .prompt = QT_TRANSLATE_NOOP("Command", "By picture's download time"),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortByNotes,
               .name = "sort-by-notes",
               .menuText = QT_TRANSLATE_NOOP("Command", "By N&otes"),
               .prompt = QT_TRANSLATE_NOOP("Command", "By picture's notes"),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortByReferrer,
               .name = "sort-by-referrer",
               .menuText = QT_TRANSLATE_NOOP("Command", "By &Referrer"),
               .prompt = QT_TRANSLATE_NOOP("Command", ""),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortByWidth,
               .name = "sort-by-width",
               .menuText = QT_TRANSLATE_NOOP("Command", "By &Width"),
               .prompt = QT_TRANSLATE_NOOP("Command", "By picture's width"),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortByHeight,
               .name = "sort-by-height",
               .menuText = QT_TRANSLATE_NOOP("Command", "By &Height"),
               .prompt = QT_TRANSLATE_NOOP("Command", "By picture's height"),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortByArea,
               .name = "sort-by-area",
               .menuText = QT_TRANSLATE_NOOP("Command", "By Width*Height"),
               .prompt = QT_TRANSLATE_NOOP("Command", "By picture's Width*Height"),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortByDefinition,
               .name = "sort-by-definition",
               .menuText = QT_TRANSLATE_NOOP("Command", "By Definition"),
               .prompt = QT_TRANSLATE_NOOP("Command", "By picture's resolution"),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::SortAscending,
               .name = "sort-ascending",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Ascending"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Sorts from the smallest, earliest or first in the alphabet."),
               .rule = R::PictureView,
               .menu = kSort,
               .separatorBefore = true,
               .checkable = true},
    CommandRow{.command = Command::SortDescending,
               .name = "sort-descending",
               .menuText = QT_TRANSLATE_NOOP("Command", "D&escending"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Sorts from the largest, latest or last in the alphabet."),
               .rule = R::PictureView,
               .menu = kSort,
               .checkable = true},
    CommandRow{.command = Command::Options,
               .name = "options",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Options"),
               .prompt = QT_TRANSLATE_NOOP(
                   "Command", "Brings up the Options dialog box for customising Fotorake.\nChange options"),
               .rule = R::Idle,
               .menu = kView,
               .separatorBefore = true,
               .toolbarSlot = 41,
               .themeIcon = "preferences-system"},
    CommandRow{.command = Command::HelpContents,
               .name = "help-contents",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Contents\tF1"),
               .key = "F1",
               .prompt =
                   QT_TRANSLATE_NOOP("Command", "Display the table of contents for the online Help\nHelp Contents"),
               .rule = R::Always,
               .menu = kHelp},
    CommandRow{.command = Command::HelpSearch,
               .name = "help-search",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Search..."),
               .prompt = QT_TRANSLATE_NOOP("Command", "Searches the help pages."),
               .rule = R::Always,
               .menu = kHelp},
    CommandRow{.command = Command::HelpIndex,
               .name = "help-index",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Index..."),
               .prompt = QT_TRANSLATE_NOOP("Command", "Displays the Index to the online Help."),
               .rule = R::Always,
               .menu = kHelp},
    CommandRow{.command = Command::WhatsThis,
               .name = "whats-this",
               .menuText = QT_TRANSLATE_NOOP("Command", "&What's This\tShift+F1"),
               .key = "Shift+F1",
               .prompt = QT_TRANSLATE_NOOP("Command", "Display help for clicked on buttons, menus and windows.\nHelp"),
               .rule = R::Always,
               .menu = kHelp,
               .toolbarSlot = 71,
               .themeIcon = "help-contextual"},
    CommandRow{.command = Command::Homepage,
               .name = "homepage",
               .menuText = QT_TRANSLATE_NOOP("Command", "Fotorake &Homepage"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Visit Fotorake's Homepage"),
               .rule = R::Always,
               .menu = kHelp,
               .separatorBefore = true},
    CommandRow{.command = Command::About,
               .name = "about",
               .menuText = QT_TRANSLATE_NOOP("Command", "&About Fotorake..."),
               .prompt =
                   QT_TRANSLATE_NOOP("Command", "Display program information, version number and copyright.\nAbout"),
               .rule = R::Always,
               .menu = kHelp,
               .toolbarSlot = 70,
               .themeIcon = "help-about"},
    CommandRow{.command = Command::ViewPicture,
               .name = "view-picture",
               .menuText = QT_TRANSLATE_NOOP("Command", "&View\tEnter"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Open current picture in full screen mode."),
               .rule = R::HasPicture,
               .menu = "",
               .contextSlot = 10,
               .places = kInPicturesMenu | kInSearchMenu},
    CommandRow{.command = Command::CloseViewer,
               .name = "close-viewer",
               .menuText = QT_TRANSLATE_NOOP("Command", "&Close\tESC"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Return to thumbnail list."),
               .rule = R::Always,
               .menu = "",
               .contextSlot = 10,
               .places = kInViewerMenu},
    CommandRow{.command = Command::ShellOpen,
               .name = "shell-open",
               .menuText = QT_TRANSLATE_NOOP("Command", "Shell &open"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Open current picture use system shell."),
               .rule = R::HasPicture,
               .menu = "",
               .contextSlot = 30,
               .places = kInPicturesMenu | kInSearchMenu | kInViewerMenu},
    CommandRow{.command = Command::ShellEdit,
               .name = "shell-edit",
               .menuText = QT_TRANSLATE_NOOP("Command", "Shell &edit"),
               .prompt = QT_TRANSLATE_NOOP("Command", "Edit current picture with system shell."),
               .rule = R::HasPicture,
               .menu = "",
               .contextSlot = 31,
               .places = kInPicturesMenu | kInSearchMenu | kInViewerMenu},
    CommandRow{.command = Command::ShowInBrowser,
               .name = "show-in-browser",
               .menuText = QT_TRANSLATE_NOOP("Command", "Show in &browser"),
               .prompt = QT_TRANSLATE_NOOP("Command", ""),
               .rule = R::Always,
               .menu = "",
               .contextSlot = 60,
               .places = kInSearchMenu},
};

// Checks at compile time that row i holds the command whose enum value is i. A row inserted,
// removed or swapped makes this return false, and the static_assert below then stops the build.
constexpr bool RowsFollowTheEnum()
{
    for (std::size_t index = 0; index < kCommands.size(); ++index)
    {
        if (static_cast<std::size_t>(kCommands[index].command) != index)
            return false;
    }
    return true;
}
// CommandInfo indexes the table by the enum.
static_assert(RowsFollowTheEnum(), "one row per command, in the order of the enum");
// Together with the order check, this makes the table cover every value from 0 to ShowInBrowser
// and nothing more. A command added to the enum needs a row at its position, and if it becomes the
// last enumerator this check must name it.
static_assert(kCommands.size() == static_cast<std::size_t>(Command::ShowInBrowser) + 1);

// The rows with a slot, ordered by it, with a null entry where the tens change.
template <typename SlotOf> std::vector<const CommandRow*> Slotted(SlotOf slotOf)
{
    std::vector<const CommandRow*> rows;
    for (const CommandRow& row : kCommands)
    {
        // A slot of 0 or below leaves the row out of the list entirely.
        if (slotOf(row) > 0)
            rows.push_back(&row);
    }
    // stable_sort keeps table order among equal slots. That is what gives the task and profile
    // menus, where every placed row counts as slot 1, the table's order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const CommandRow* left, const CommandRow* right) { return slotOf(*left) < slotOf(*right); });
    std::vector<const CommandRow*> grouped;
    for (const CommandRow* row : rows)
    {
        // A null goes in whenever the tens digit changes between neighbours; slots 12 then 20 give
        // 1 then 2, so a break falls between them. No null ever comes first or last, and equal
        // tens never split. The toolbar comes out as 19 rows in seven groups with six nulls: 10 to
        // 11 task, 20 to 22 run, 30 to 32 project, 40 to 42 search/options/similar, 50 to 53
        // picture, 60 to 61 view mode, 70 to 71 help.
        if (!grouped.empty() && slotOf(*grouped.back()) / 10 != slotOf(*row) / 10)
            grouped.push_back(nullptr);
        grouped.push_back(row);
    }
    // Holds pointers into the constexpr table, so the entries stay valid for the whole program.
    return grouped;
}
} // namespace

std::span<const CommandRow> CommandTable()
{
    // The whole table in enum order, viewed over the constexpr array, which lives for the whole
    // program.
    return kCommands;
}

const CommandRow& CommandInfo(Command command)
{
    // The static_asserts make each enum value equal to its row's index. at() throws
    // std::out_of_range for a value beyond the last row, such as an out-of-range integer cast to
    // Command.
    return kCommands.at(static_cast<std::size_t>(command));
}

std::span<const CommandRow* const> ToolbarCommands()
{
    // Built on the first call into a function-local static, whose initialisation C++ runs once
    // even with concurrent callers, so the returned span stays valid. The order follows
    // toolbarSlot, not the table.
    static const std::vector<const CommandRow*> toolbar =
        Slotted([](const CommandRow& row) { return row.toolbarSlot; });
    return toolbar;
}

std::span<const CommandRow* const> ContextMenuCommands(CommandPlace place)
{
    // Rows outside the menu get slot 0 and are dropped. A placed row keeps its contextSlot, but a
    // value below 1 is raised to 1, so no placed row is lost.
    auto build = [](CommandPlace in)
    {
        // Task and profile menus have no slots: theirs is the table's order.
        return Slotted([in](const CommandRow& row)
                       { return (row.places & in) != 0 ? std::max(row.contextSlot, 1) : 0; });
    };
    // All five lists are built together on the first call. The pictures menu comes out as View,
    // Check, Delete | Copy, Move | Shell open, Shell edit | three wallpaper rows | Properties,
    // with a null at each bar. The search menu adds Show in browser in its own group after
    // Properties. The viewer menu starts with Close instead of View, both at slot 10.
    static const std::array menus = {build(kInTaskMenu), build(kInProfileMenu), build(kInPicturesMenu),
                                     build(kInSearchMenu), build(kInViewerMenu)};
    // Picks the list by the position of place's lowest set bit, so the array above must list the
    // menus in the order of their flags' bit positions, lowest first. A place with several bits
    // gets its lowest bit's list. With no bit set, countr_zero returns 32 and at() throws
    // std::out_of_range.
    return menus.at(static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(place))));
}

bool CommandEnabled(Command command, const UiState& state)
{
    // Every rule reads the same few UiState fields, so all rows sharing a rule are enabled or
    // disabled together.
    const bool idle = !state.running;
    // Only two tabs are told apart: any state not on the profiles tab counts as the tasks tab.
    const bool tasksTab = !state.profilesTab;
    switch (CommandInfo(command).rule)
    {
    // Save, Exit, Similar Pictures, Restore wallpaper, the window toggles, help, Close and Show in
    // browser stay enabled at all times.
    case R::Always:
        return true;
    // The database commands, Set Password, Start, the check-all and checked-picture commands,
    // Export and Options need running to be false.
    case R::Idle:
        return idle;
    // New Project, Open Project and Search Pictures also need the tasks tab.
    case R::IdleTasksTab:
        return idle && tasksTab;
    // New, Rename, Enable All and Disable All Tasks follow the tab only, so they stay enabled
    // while running.
    case R::TasksTab:
        return tasksTab;
    // Remove Task also needs a selected task item. With a task selected on the tasks tab, it is
    // still disabled while running is true.
    case R::RemoveTask:
        return tasksTab && idle && state.taskItemSelected;
    // Pause and Abort are enabled exactly when the Idle rows are not.
    case R::Running:
        return state.running;
    // New and Rename Profile follow the tab only, like their task counterparts.
    case R::ProfilesTab:
        return state.profilesTab;
    // Remove Profile mirrors Remove Task on the profiles tab.
    case R::RemoveProfile:
        return state.profilesTab && idle && state.profileItemSelected;
    // With hasPicture true, running true and autoSelect false, the result is true; setting
    // autoSelect as well makes it false. Delete, Copy to and Move to use this rule.
    case R::Editable:
        return state.hasPicture && !(state.running && state.autoSelect);
    // Check, View, Properties, the shell commands and the centred and tiled wallpaper rows need a
    // current picture, even while running.
    case R::HasPicture:
        return state.hasPicture;
    // The view-mode and sort rows follow whether the picture view is active.
    case R::PictureView:
        return state.pictureViewActive;
    // The recent-projects entry needs idle and a recentCount above 0, so a count of 0 disables it
    // even when idle.
    case R::Recent:
        return idle && state.recentCount > 0;
    }
    // Reached only for a rule value that matches none of the cases above, which is then treated as
    // disabled.
    return false;
}

} // namespace fotorake
