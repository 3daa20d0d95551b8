#pragma once

#include <cstdint>
#include <vector>

#include "engine/run_task_record.h"
#include "model/task_record.h"

namespace fotorake
{

// The run's tasks while pause files are read in fuzzing, one per scope, so that restored links meet
// every scope rule; the seed writer queues its links under the same tasks.
inline std::vector<RunTaskRecord> PauseRunTasks()
{
    const auto task = [](std::int32_t id, std::uint8_t scope, std::int32_t levels)
    {
        RunTaskRecord info;
        info.taskId = id;
        info.options.levels = levels;
        info.options.pageScope = scope;
        info.options.pictureScope = scope;
        return info;
    };
    return {task(1, kScopeAnywhere, -1), task(2, kScopeSite, 2), task(3, kScopeDomain, 0), task(4, kScopeDirectory, 1)};
}

} // namespace fotorake
