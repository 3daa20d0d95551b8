#pragma once

#include <cstdint>
#include <string_view>

#include "engine/run_task_record.h"
#include "platform/text_field.h"

namespace fotorake
{

// A run-time task with every picture type on, no profile limits, all levels, "Anywhere" for pages and
// pictures and no filters; tests change what they exercise.
inline RunTaskRecord MakeRunTask(std::int32_t taskId)
{
    RunTaskRecord task;
    task.taskId = taskId;
    task.options.levels = -1;
    task.options.pageScope = kScopeAnywhere;
    task.options.pictureScope = kScopeAnywhere;
    ProfileRecord& profile = task.profile;
    profile.getJpg = profile.getGif = profile.getBmp = profile.getPng = 1;
    return task;
}

inline void SetFilters(RunTaskRecord& task, std::string_view pageInclude, std::string_view pageExclude,
                       std::string_view pictureInclude, std::string_view pictureExclude)
{
    CopyToField(task.options.pageInclude, pageInclude);
    CopyToField(task.options.pageExclude, pageExclude);
    CopyToField(task.options.pictureInclude, pictureInclude);
    CopyToField(task.options.pictureExclude, pictureExclude);
}

} // namespace fotorake
