#pragma once

#include "model/task_record.h"

// Options of a task nobody has edited: no profile, no account, no filters, links followed anywhere and
// to all levels, scripts analysed.
[[nodiscard]] TaskOptions DefaultTaskOptions();

// The root record of a new project: id 0, "New Project", profile 2, the other options at their
// defaults, enabled.
[[nodiscard]] TaskRecord NewProjectRootRecord();
