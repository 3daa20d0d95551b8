#pragma once

#include <cstdint>

#include "model/profile_record.h"
#include "model/task_record.h"

namespace fotorake
{

// A task as a run sees it: copied when the run starts, so editing the project during the run changes
// nothing in it.
struct RunTaskRecord
{
    std::int32_t taskId = 0;
    ProfileRecord profile{};
    TaskOptions options{};
};

} // namespace fotorake
