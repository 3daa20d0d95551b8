/*
 * Implements the in-memory side of ProjectRecords. Task edits delegate to tasks_ and report -1 or
 * 0/1. ResetProject and NewProject clear the records and both headers after closing the project's
 * files.
 */
#include "model/project_records.h"

#include <optional>

#include "model/task_defaults.h"

namespace fotorake
{

ProjectRecords::ProjectRecords(ProjectPictureDatabase* pictures, WriteFaults* faults)
    : pictures_(pictures), faults_(faults)
{
}

std::int64_t ProjectRecords::AddTask(const TaskRecord& record)
{
    const std::optional<std::uint32_t> id = tasks_.Add(record, lastError_);
    // A 64-bit return holds any 32-bit id as well as -1.
    return id ? static_cast<std::int64_t>(*id) : -1;
}

std::int64_t ProjectRecords::RemoveTask(std::uint32_t id)
{
    const std::optional<std::size_t> count = tasks_.Remove(id);
    return count ? static_cast<std::int64_t>(*count) : -1;
}

int ProjectRecords::UpdateTask(std::uint32_t id, const TaskRecord& record)
{
    return tasks_.Update(id, record) ? 1 : 0;
}

const TaskRecord* ProjectRecords::FindTask(std::uint32_t id) const
{
    return tasks_.Find(id);
}

void ProjectRecords::ResetProject()
{
    CloseProjectFiles();
    // Clearing both headers as well keeps the password digest and creation time of the old project
    // out of the next one.
    tasks_ = {};
    header_ = {};
    fileHeader_ = {};
}

void ProjectRecords::NewProject()
{
    ResetProject();
    static_cast<void>(AddTask(NewProjectRootRecord()));
    // The root record alone is nothing to save, so the dirty flag set by the add is cleared.
    tasks_.dirty = false;
}

} // namespace fotorake
