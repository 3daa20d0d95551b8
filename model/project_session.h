#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "model/profile_list.h"
#include "model/project_records.h"
#include "model/remembered_project.h"

namespace fotorake
{

class Prompter;
class SettingsStore;

// The life of the open project as the project window leads it, without the window: start-up, new,
// open, save (asking for a file name the first time), password and exit, with the profile list and the
// remembered values. Runs on the user-interface thread; questions go to the Prompter.
class ProjectSession
{
public:
    ProjectSession(SettingsStore& settings, Prompter& prompter, std::filesystem::path profileFile,
                   ProjectPictureDatabase* pictures = nullptr, WriteFaults* faults = nullptr);

    // Reads the remembered values, opens the project given on the command line or else the one open at
    // the last exit (a new project when that fails; the remembered values stay), and loads the profiles.
    void Start(const std::filesystem::path& commandLineProject = {});
    // Replaces the project by a new, unsaved one. Callers save the current project first.
    void NewProject();
    // Replaces the project by the one at path; a new project when it cannot be opened (false). Callers
    // save the current project first. Opening or making a project also loads the profile list, so that
    // every front end runs tasks with the profiles the user made.
    bool OpenProject(const std::filesystem::path& path);

    // Answers the file name for a new project's first save, given the proposal; none cancels.
    using FileChooser = std::function<std::optional<std::filesystem::path>(const std::filesystem::path& proposal)>;
    enum SaveResult : int
    {
        kSaveFailed = 0, // "Save project failed." was shown
        kSaved = 1,      // saved, or nothing needed saving
        kSaveCancelled = 2,
    };
    // The save command: the profile list when it changed, then the project. A new project is saved only
    // when it changed, into the file the chooser names.
    SaveResult Save(const FileChooser& chooseFile);
    // Makes a project file at path for the current project and saves its records into it. A project still
    // called "New Project" takes the file's name: its name follows the file until the user renames it.
    [[nodiscard]] bool SaveAs(const std::filesystem::path& path);

    enum class PasswordResult
    {
        Written,
        Cancelled,
        Failed, // "Write project file failed.Can't save password" was shown
    };
    // Asks for the password twice until both agree (an empty one removes it) and writes it.
    PasswordResult SetPassword();
    // Writes a password already confirmed by the user (an empty one removes it); never Cancelled.
    PasswordResult WritePassword(std::string_view password);

    // Saves (whatever the result), remembers the project when it has a file, and closes it.
    void Exit(const FileChooser& chooseFile);

    [[nodiscard]] ProjectRecords& Project() { return project_; }
    [[nodiscard]] ProfileList& Profiles() { return profiles_; }
    [[nodiscard]] const RememberedProject& Remembered() const { return remembered_; }
    [[nodiscard]] const std::filesystem::path& ProfileFile() const { return profileFile_; }
    // The open project file; empty for a project never saved.
    [[nodiscard]] const std::filesystem::path& ProjectPath() const { return project_.FilePath(); }
    // The picture folder of the open project, with its trailing separator; empty for a project never saved.
    [[nodiscard]] std::filesystem::path PictureFolder() const;
    // "NAME — Fotorake", NAME being the project's name.
    [[nodiscard]] std::string WindowTitle() const;

private:
    // Reads the profile file (the built-in root profile when it holds none), unless the list in memory
    // has changes not yet saved.
    void LoadProfiles();

    SettingsStore& settings_;
    Prompter& prompter_;
    std::filesystem::path profileFile_;
    ProjectRecords project_;
    ProfileList profiles_;
    RememberedProject remembered_;
};

} // namespace fotorake
