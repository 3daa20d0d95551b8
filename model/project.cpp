/*
 * Implements the CProject task list. Add, remove, update and find each delegate to tasks_ and turn
 * its optional results into -1 or 0/1 codes. Reset and new-project clear the state after closing
 * the project files.
 */
#include "model/project.h"

#include <optional>

#include "model/task_defaults.h"

CProject::CProject(ProjectPictureDatabase* pictures, WriteFaults* faults) : pictures_(pictures), faults_(faults) {}

std::int64_t CProject::AddTask(const _TaskInfo& record)
{
    const std::optional<std::uint32_t> id = tasks_.Add(record, lastError_);
    // Widening to 64 bits keeps every 32-bit id, up to 4294967295, distinct from -1.
    return id ? static_cast<std::int64_t>(*id) : -1;
}

std::int64_t CProject::RemoveTask(std::uint32_t id)
{
    const std::optional<std::size_t> count = tasks_.Remove(id);
    return count ? static_cast<std::int64_t>(*count) : -1;
}

int CProject::UpdateTask(std::uint32_t id, const _TaskInfo& record)
{
    return tasks_.Update(id, record) ? 1 : 0;
}

const _TaskInfo* CProject::FindTask(std::uint32_t id) const
{
    return tasks_.Find(id);
}

void CProject::ResetProject()
{
    // Closing first ensures no picture database stays open for records that are about to go.
    CloseProjectFiles();
    tasks_ = {};
    header_ = {};
    fileHeader_ = {};
}

void CProject::NewProject()
{
    ResetProject();
    static_cast<void>(AddTask(NewProjectRootRecord()));
    // The add marks the list dirty; clearing the flag makes a fresh project count as unchanged.
    tasks_.dirty = false;
}
