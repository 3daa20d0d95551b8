/*
 * Runs the record sequences behind the project window's task commands against ProjectRecords. Each
 * change looks the record up by id, edits a copy and hands that copy to UpdateTask, whose result
 * is returned. Id 0 is the root record: state changes and removal refuse it, renaming does not.
 * Removal asks the user first, then deletes pictures through the caller's callback before dropping
 * the record.
 */
#include "model/task_commands.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "model/project_records.h"
#include "platform/prompter.h"
#include "platform/text_field.h"
#include "platform/user_text.h"

namespace fotorake
{

std::optional<TaskRecord> NewTaskTemplate(const ProjectRecords& project)
{
    if (project.RecordCount() == 0)
        return std::nullopt;
    // The first record is taken as the root; its options and address seed the new task.
    TaskRecord task = project.Records()[0];
    // IdCounter is widened before adding 1, so a counter of 4 names the task "new task 5".
    const std::string name = "new task " + std::to_string(std::uint64_t{project.IdCounter()} + 1);
    CopyToField(task.name, name);
    task.state = 0;
    task.id = 1;
    return task;
}

bool ClipboardHoldsAddress(std::string_view text)
{
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    if (text.size() < 4)
        return false;
    std::string prefix;
    for (const char c : text.substr(0, 4))
        prefix += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return prefix == "http";
}

int RenameTask(ProjectRecords& project, std::uint32_t id, std::string_view name)
{
    const TaskRecord* found = project.FindTask(id);
    if (found == nullptr)
        return 0;
    // The copy is edited and the copy goes to UpdateTask, so a failed update leaves the stored
    // record unchanged.
    TaskRecord renamed = *found;
    CopyToField(renamed.name, name);
    return project.UpdateTask(id, renamed);
}

int SetTaskState(ProjectRecords& project, std::uint32_t id, std::uint8_t state)
{
    const TaskRecord* found = project.FindTask(id);
    // Id 0 is refused even when a root record exists.
    if (id == 0 || found == nullptr)
        return 0;
    TaskRecord changed = *found;
    changed.state = state;
    return project.UpdateTask(id, changed);
}

void SetAllTasksState(ProjectRecords& project, std::uint8_t state, std::span<const std::uint32_t> runningIds)
{
    // Ids are collected first and updated afterwards, so no record changes while Records() is
    // being walked; the root's id is collected too, and SetTaskState refuses it.
    std::vector<std::uint32_t> ids;
    for (const auto& record : project.Records())
    {
        if (std::find(runningIds.begin(), runningIds.end(), record.id) == runningIds.end())
            ids.push_back(record.id);
    }
    for (const std::uint32_t id : ids)
        SetTaskState(project, id, state);
}

TaskRemoval RemoveTaskAsked(ProjectRecords& project, std::uint32_t id, Prompter& prompter,
                            const std::function<bool(std::uint32_t taskId)>& deletePictures)
{
    // The root check comes before the question so that no picture is ever deleted for a record that
    // stays.
    if (id == 0)
        return TaskRemoval::IsRoot;
    if (project.FindTask(id) == nullptr)
        return TaskRemoval::NotFound;
    if (!prompter.AskYesNo(user_text::kRemoveTaskQuestion))
        return TaskRemoval::Declined;
    // An empty callback skips deletion; a false result keeps the record.
    if (deletePictures && !deletePictures(id))
        return TaskRemoval::PicturesRemained;
    project.RemoveTask(id);
    return TaskRemoval::Removed;
}

} // namespace fotorake
