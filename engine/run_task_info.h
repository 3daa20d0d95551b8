#pragma once

#include <cstdint>

#include "model/profile_info.h"
#include "model/task_info.h"

// A task as a run sees it: copied when the run starts, so editing the project during the run changes
// nothing in it.
struct _RunTaskInfo
{
    std::int32_t taskId = 0;
    _ProfileInfo profile{};
    _TaskOptions options{};
};
