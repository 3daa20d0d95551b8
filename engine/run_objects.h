#pragma once

#include <filesystem>

#include "engine/link_store.h"
#include "engine/run_counters.h"
#include "engine/run_monitor.h"
#include "engine/run_start.h"
#include "model/picture_library.h"

namespace fotorake
{

// The run objects of a front end, the same for both: the link store with its counters and the monitor
// that launches, samples and closes runs, reporting to the front end's observer. They outlive each run.
struct RunObjects
{
    RunObjects(RunObserver& observer, Prompter& prompter)
        : links(counters), monitor(links, counters, observer, prompter)
    {
    }

    // Starts a run of the session's project that records its pictures in `pictures` (without a picture
    // database no picture can be recorded, and each is logged as failed).
    [[nodiscard]] bool Start(const RunStartRequest& request, const SystemOptions& options, PictureLibrary* pictures,
                             const std::filesystem::path& scriptbox)
    {
        RunLaunch launch;
        launch.connections = static_cast<int>(options.threads);
        launch.options = options;
        launch.storedNames = pictures;
        launch.pictures = pictures;
        launch.scriptbox = scriptbox;
        return StartRun(request, links, counters, monitor, std::move(launch));
    }

    RunCounters counters;
    LinkStore links;
    RunMonitor monitor;
};

} // namespace fotorake
