#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "model/task_record.h"

namespace fotorake
{

class ProjectRecords;
class Prompter;

// The record sequences behind the task commands of the project window, without the window.

// A new task before the user fills it in: a byte copy of the root record named "new task N" with N the
// id it will get, enabled, with id 1 so that AddTask hands out the next id. None when the project has
// no root record.
[[nodiscard]] std::optional<TaskRecord> NewTaskTemplate(const ProjectRecords& project);

// Whether clipboard text should pre-fill a new task's address: its first four characters, after
// trimming white space and lower-casing, are "http".
[[nodiscard]] bool ClipboardHoldsAddress(std::string_view text);

// Renames a record (the root record too), cutting the name to its field. 1, or 0 when no record has
// that id.
int RenameTask(ProjectRecords& project, std::uint32_t id, std::string_view name);

// Stores a task's state (0 enabled, 1 disabled). 0 for the root record or an unknown id.
int SetTaskState(ProjectRecords& project, std::uint32_t id, std::uint8_t state);
// Stores the state into every task except those taking part in the running crawl.
void SetAllTasksState(ProjectRecords& project, std::uint8_t state, std::span<const std::uint32_t> runningIds = {});

enum class TaskRemoval
{
    Removed,
    Declined,         // the user answered No
    PicturesRemained, // deleting the task's pictures failed or was cancelled
    IsRoot,           // the root record is never removed
    NotFound,
};

// Asks "Are you sure to remove this task and it's pictures?", deletes the task's pictures through
// deletePictures (which returns false when it failed or was cancelled; empty when the project has no
// picture database) and removes the record.
[[nodiscard]] TaskRemoval RemoveTaskAsked(ProjectRecords& project, std::uint32_t id, Prompter& prompter,
                                          const std::function<bool(std::uint32_t taskId)>& deletePictures);

} // namespace fotorake
