/*
 * Prepares and starts a crawl run on the front end's thread. StartRun saves the project, then
 * resets the link store with a run-time task table from MakeRunTasks. It loads the stored
 * addresses, resumes or discards a paused run's files, offers each task's starting address and
 * hands the launch to RunMonitor. IsRunTask is the one filter for both the task table and the
 * starting addresses, so both name the same tasks. A cancelled pause load or a failed launch
 * returns through NoRun, which stops and empties the store.
 */
#include "engine/run_start.h"

#include <filesystem>
#include <system_error>

#include "engine/link_store.h"
#include "engine/run_counters.h"
#include "engine/run_monitor.h"
#include "engine/run_totals_file.h"
#include "model/incoming_pictures.h"
#include "model/picture_folder.h"
#include "model/profile_defaults.h"
#include "platform/prompter.h"
#include "platform/text_field.h"
#include "platform/user_text.h"

namespace fotorake
{

namespace
{

bool IsRunTask(const TaskRecord& task, std::optional<std::uint32_t> onlyTask)
{
    // A task with id 0 or state 1 is left out. onlyTask then narrows the result to one id, so an
    // onlyTask naming such a task yields no tasks at all.
    const bool enabled = task.id != 0 && task.state != 1;
    return enabled && (!onlyTask || task.id == *onlyTask);
}

void OfferStartingAddresses(const ProjectRecords& project, LinkStore& links, std::optional<std::uint32_t> onlyTask)
{
    for (const TaskRecord& task : project.Records())
    {
        if (!IsRunTask(task, onlyTask))
            continue;
        // The starting link carries only its URL and task id; all its other fields stay at their
        // defaults.
        LinkRecord start;
        start.url = std::string(FieldText(task.url));
        start.taskId = static_cast<std::int32_t>(task.id);
        // On a resumed run the starting addresses are normally refused as visited.
        (void)links.AddLink(start);
    }
}

// Leaves the link store as it is between runs.
bool NoRun(LinkStore& links)
{
    // The store is marked stopped as well as emptied, leaving no queue behind a run that did not
    // launch.
    links.SetStopped(true);
    links.ResetLinks();
    return false;
}
} // namespace

std::vector<RunTaskRecord> MakeRunTasks(const ProjectRecords& project, const ProfileList& profiles,
                                        std::optional<std::uint32_t> onlyTask)
{
    std::vector<RunTaskRecord> tasks;
    for (const TaskRecord& task : project.Records())
    {
        if (!IsRunTask(task, onlyTask))
            continue;
        RunTaskRecord runTask;
        runTask.taskId = static_cast<std::int32_t>(task.id);
        runTask.options = task.options;
        // A list holding one record is never searched, so every task then gets DefaultProfile even
        // if its options name a profile. An id the list lacks falls back the same way.
        const ProfileRecord* profile =
            profiles.RecordCount() > 1 ? profiles.FindProfile(task.options.profile) : nullptr;
        runTask.profile = profile != nullptr ? *profile : DefaultProfile();
        tasks.push_back(runTask);
    }
    return tasks;
}

bool StartRun(const RunStartRequest& request, LinkStore& links, RunCounters& counters, RunMonitor& monitor,
              RunLaunch launch)
{
    ProjectSession& session = request.session;
    const ProjectSession::SaveResult saved = session.Save(request.chooseFile);
    // The path is checked, not the save result. A save that leaves no path ends the start
    // silently, except when it reports kSaved, which shows the failure message.
    if (session.ProjectPath().empty())
    {
        if (saved == ProjectSession::kSaved)
            request.prompter.ShowMessage(user_text::kSaveProjectFailed);
        return false;
    }
    const ProjectRecords& project = session.Project();
    const std::filesystem::path folder = session.PictureFolder();

    // The store is emptied and given the new task table before it is unstopped, and the queued
    // counts are zeroed to match the empty store.
    links.ResetLinks();
    links.SetRunTasks(MakeRunTasks(project, session.Profiles(), request.onlyTask));
    links.SetStopped(false);
    counters.ResetQueued();
    // Every run reads and adds to the stored addresses; only an update run skips them.
    if (const std::string warning = links.Harvested().Load(folder); !warning.empty())
        request.prompter.ShowMessage(warning);
    // A non-zero update option makes the store skip the harvested addresses it has just loaded.
    links.SkipHarvested(launch.options.update != 0);

    std::error_code error;
    // A paused run needs both the visited file and the queue file. With only one of them present,
    // nothing is asked and nothing is deleted.
    const bool paused = std::filesystem::exists(folder / kPauseVisitedFile, error) &&
                        std::filesystem::exists(folder / kPauseQueueFile, error);
    bool resume = false;
    if (paused)
        resume = request.resume ? *request.resume : request.prompter.AskYesNo(user_text::kResumeQuestion);
    if (resume)
    {
        std::string problem;
        const PauseLoadResult loaded =
            links.LoadPauseState(folder / "Pause", request.pauseProgress, &monitor.Observer(), &problem);
        if (loaded == PauseLoadResult::Cancelled)
            return NoRun(links);
        // The store is left empty, so the run begins again at its starting addresses, and its totals with it.
        if (!problem.empty())
            request.prompter.ShowMessage(UserText(user_text::kCannotResume, {problem}));
        else
            launch.resumed = ReadRunTotalsFile(folder / kPauseTotalsFile).value_or(RunTotals{});
    }
    else if (paused)
    {
        // Answering No deletes all five pause files. Errors go into error_code, so a file already
        // gone does not stop the start.
        std::filesystem::remove(folder / kPauseVisitedFile, error);
        std::filesystem::remove(folder / kPauseQueueFile, error);
        std::filesystem::remove(folder / kPauseLongFieldsFile, error);
        std::filesystem::remove(folder / kPauseHeldPreviewsFile, error);
        std::filesystem::remove(folder / kPauseTotalsFile, error);
    }
    // The addresses are offered after any pause state is loaded, so they meet its visited set.
    OfferStartingAddresses(project, links, request.onlyTask);

    // What a killed run left half done goes before this run's duplicate tests see the folder.
    if (launch.storedNames != nullptr)
        SettleIncomingPictures(folder, *launch.storedNames);
    // The folder is set here, replacing whatever the caller put in the launch.
    launch.pictureFolder = folder;
    // A failed launch leaves the store stopped and empty, as if no start had been tried.
    if (!monitor.Launch(std::move(launch)))
        return NoRun(links);
    return true;
}

} // namespace fotorake
