#pragma once

#include <span>
#include <string_view>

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

// One command of the main frame. menu is "&Project" or "&Project/&Database" (empty: reached only by
// context menus and keys); rows are in menu order.
struct CommandRow
{
    int number;
    std::string_view menuText; // text before "\t" is the action's text, after it the key shown
    std::string_view key;      // the shortcut; empty when none or when the lists handle the key
    bool toolbar;
    std::string_view prompt; // status line before "\n", tooltip after it
    EnableRule rule;
    std::string_view menu;
    bool separatorBefore = false;
    bool checkable = false;
};

[[nodiscard]] std::span<const CommandRow> CommandTable();
[[nodiscard]] const CommandRow* FindCommand(int number);
// Toolbar 128, 0 for a separator.
[[nodiscard]] std::span<const int> ToolbarCommands();

[[nodiscard]] bool CommandEnabled(int number, const UiState& state);

// The recent-project placeholder, replaced by the entries of the list.
inline constexpr int kRecentProjectsCommand = 57616;
