#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/run_task_record.h"
#include "model/project_session.h"

namespace fotorake
{

class LinkStore;
class RunMonitor;
class PauseLoadProgress;
class Prompter;
struct RunCounters;
struct RunLaunch;

// What starting a run needs from the front end.
struct RunStartRequest
{
    ProjectSession& session;
    ProjectSession::FileChooser chooseFile; // names the file of a project never saved
    Prompter& prompter;
    PauseLoadProgress& pauseProgress; // shown while a paused run's links are read back
    // Only this task runs (it must be enabled); none: every enabled task.
    std::optional<std::uint32_t> onlyTask;
    // The answer to the resume question, given beforehand; none: the question is asked when a paused
    // run's files are there.
    std::optional<bool> resume;
};

// The run-time copies of the enabled tasks, in project order: each with its options and the profile
// they name, or the default profile when the list has only its root profile or no profile has that id.
[[nodiscard]] std::vector<RunTaskRecord> MakeRunTasks(const ProjectRecords& project, const ProfileList& profiles,
                                                      std::optional<std::uint32_t> onlyTask);

// The start of a run, on the front end's thread: saves the project (no run without a project file),
// prepares the link store and the run-time task table, offers to resume a paused run ("Yes" reads the
// pause state back, "No" deletes it), offers every starting address and launches the run in the
// monitor. True when a run was launched.
[[nodiscard]] bool StartRun(const RunStartRequest& request, LinkStore& links, RunCounters& counters,
                            RunMonitor& monitor, RunLaunch launch);

} // namespace fotorake
