/*
 * Drives the open project's life for the window. Start-up opens the command-line project or the
 * remembered RECENT one and falls back to a new project. Opening or making a project reloads the
 * profile list unless it holds unsaved changes. Save writes the profiles first and then the
 * project, and asks the FileChooser for a path only when a never-saved project has changed. SaveAs
 * makes the file, names a still-default root record after the file's stem, and then saves. Exit
 * saves, stores the open path as RECENT and flushes the settings before closing the files.
 */
#include "model/project_session.h"

#include "model/picture_folder.h"
#include "model/task_defaults.h"
#include "platform/md5.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "platform/text_field.h"
#include "platform/user_text.h"
#include "platform/web_url.h"

namespace fotorake
{

namespace
{
// The host of the first task's starting address: what a new project's file is named after.
std::string FirstTaskSite(const ProjectRecords& project)
{
    // Only the first record after the root counts: the loop returns on it whether or not its
    // address yields a host. A file address or an unparsable one gives an empty site, which sends
    // ProposedProjectFile to the numbered name.
    for (const TaskRecord& task : project.Records())
    {
        if (task.id == 0)
            continue;
        const std::optional<WebUrl> url = WebUrl::Parse(FieldText(task.url));
        if (url && url->host && url->IsSpecial() && url->scheme != "file")
            return *url->host;
        return {};
    }
    return {};
}
} // namespace

ProjectSession::ProjectSession(SettingsStore& settings, Prompter& prompter, std::filesystem::path profileFile,
                               ProjectPictureDatabase* pictures, WriteFaults* faults)
    : settings_(settings), prompter_(prompter), profileFile_(std::move(profileFile)), project_(pictures, faults)
{
    // The profile list is not loaded here; Start loads it through NewProject or OpenProject.
    project_.NewProject();
}

void ProjectSession::Start(const std::filesystem::path& commandLineProject)
{
    remembered_ = RememberedProject::Read(settings_);
    const std::filesystem::path first =
        commandLineProject.empty() ? std::filesystem::path(remembered_.recent) : commandLineProject;
    // An empty path covers both cases: no command-line project and no RECENT value.
    if (first.empty() || !OpenProject(first))
        NewProject();
}

void ProjectSession::NewProject()
{
    project_.NewProject();
    LoadProfiles();
}

void ProjectSession::LoadProfiles()
{
    // Changes that could not be saved yet are worth more than the file's older copy.
    if (profiles_.IsDirty())
        return;
    // Loading into a fresh list and moving it in replaces the whole list at once instead of
    // merging with the old one.
    ProfileList loaded;
    loaded.LoadProfilesOrBuiltIn(profileFile_);
    profiles_ = std::move(loaded);
}

bool ProjectSession::OpenProject(const std::filesystem::path& path)
{
    // Resetting first closes the previous project's files. A failed open therefore leaves a new
    // project, never the old one, and lastPath moves only on success.
    project_.ResetProject();
    if (path.empty() || project_.OpenProjectFile(path, prompter_) == 0)
    {
        NewProject();
        return false;
    }
    LoadProfiles();
    remembered_.lastPath = path.parent_path().string();
    return true;
}

ProjectSession::SaveResult ProjectSession::Save(const FileChooser& chooseFile)
{
    // The profile list is written again with every project save. Its failure is not reported: the result
    // shown is the project's, and the next save writes the list once more.
    static_cast<void>(profiles_.SaveProfiles(profileFile_));
    // This branch is taken when the project has a file, or when a never-saved project has no
    // changes; SaveProject then does nothing and the result is kSaved. The chooser is reached only
    // for a dirty, never-saved project.
    if (!project_.FilePath().empty() || !project_.IsDirty())
    {
        if (project_.SaveProject() == 0)
        {
            prompter_.ShowMessage(user_text::kSaveProjectFailed);
            return kSaveFailed;
        }
        return kSaved;
    }
    const std::filesystem::path proposal = remembered_.ProposedProjectFile(FirstTaskSite(project_));
    // A missing chooser counts as cancelling.
    const auto chosen = chooseFile ? chooseFile(proposal) : std::nullopt;
    if (!chosen)
        return kSaveCancelled;
    // The number advances on the choice alone, before SaveAs runs.
    remembered_.NoteChosenFile(*chosen);
    if (!SaveAs(*chosen))
    {
        prompter_.ShowMessage(user_text::kSaveProjectFailed);
        return kSaveFailed;
    }
    return kSaved;
}

bool ProjectSession::SaveAs(const std::filesystem::path& path)
{
    remembered_.lastPath = path.parent_path().string();
    if (project_.CreateProjectFile(path) == 0)
        return false;
    // Renaming between CreateProjectFile and SaveProject puts the new name in the first records
    // written. For example, saving to "Cats.FRP" renames a default root to "Cats", and UpdateTask
    // marks the project dirty so that SaveProject writes it.
    if (const auto records = project_.Records(); !records.empty() && FieldText(records[0].name) == kNewProjectName)
    {
        TaskRecord root = records[0];
        CopyToField(root.name, path.stem().string());
        static_cast<void>(project_.UpdateTask(0, root));
    }
    return project_.SaveProject() == 1;
}

ProjectSession::PasswordResult ProjectSession::SetPassword()
{
    std::string password;
    // Repeats until both entries match; cancelling either prompt returns without writing. Two
    // empty entries agree and so remove the password.
    for (;;)
    {
        const auto first = prompter_.AskPassword(user_text::kPassword);
        if (!first)
            return PasswordResult::Cancelled;
        const auto confirm = prompter_.AskPassword(user_text::kConfirmPassword);
        if (!confirm)
            return PasswordResult::Cancelled;
        if (*first == *confirm)
        {
            password = *first;
            break;
        }
        prompter_.ShowMessage(user_text::kPasswordsDiffer);
    }
    return WritePassword(password);
}

ProjectSession::PasswordResult ProjectSession::WritePassword(std::string_view password)
{
    // The digest is computed only for a non-empty text; for an empty one ProjectRecords writes "0"
    // and leaves the stored digest.
    const Md5Digest digest = password.empty() ? Md5Digest{} : Md5(password);
    // A never-saved project has no file to take the flag, so it gets the same failure message.
    if (project_.FilePath().empty() || project_.WritePassword(password, digest) == 0)
    {
        prompter_.ShowMessage(user_text::kPasswordNotSaved);
        return PasswordResult::Failed;
    }
    return PasswordResult::Written;
}

void ProjectSession::Exit(const FileChooser& chooseFile)
{
    // Save's result is ignored. A cancelled or failed first save leaves no file path, so RECENT
    // keeps its old value.
    static_cast<void>(Save(chooseFile));
    if (!project_.FilePath().empty())
    {
        remembered_.recent = project_.FilePath().string();
        remembered_.Write(settings_);
        // The flush pushes the remembered values out before the project files close.
        static_cast<void>(settings_.Flush());
    }
    project_.CloseProjectFiles();
}

std::filesystem::path ProjectSession::PictureFolder() const
{
    return PictureFolderFor(project_.FilePath());
}

std::string ProjectSession::WindowTitle() const
{
    const auto records = project_.Records();
    // With no records, the title falls back to the new-project name.
    const std::string_view name = records.empty() ? std::string_view(kNewProjectName) : FieldText(records[0].name);
    return std::string(name) + " \u2014 Fotorake";
}

} // namespace fotorake
