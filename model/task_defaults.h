#pragma once

#include <string_view>

#include "model/task_record.h"

namespace fotorake
{

// Options of a task nobody has edited: no profile (every picture), no account, no filters, pages
// followed within the starting site three levels deep, pictures taken wherever they are, scripts
// analysed. Typing only an address must not crawl the web.
[[nodiscard]] TaskOptions DefaultTaskOptions();

inline constexpr std::string_view kNewProjectName = "New Project";

// The root record of a new project: id 0, "New Project", the default options, enabled. Its options are
// what a new task starts from.
[[nodiscard]] TaskRecord NewProjectRootRecord();

} // namespace fotorake
