#include "model/project.h"

#include <algorithm>
#include <new>

#include "model/record_compare.h"
#include "model/task_defaults.h"

namespace
{
template <typename Records> auto FindById(Records& records, std::uint32_t id)
{
    return std::find_if(records.begin(), records.end(), [id](const _TaskInfo& r) { return r.id == id; });
}
} // namespace

CProject::CProject(ProjectPictureDatabase* pictures, WriteFaults* faults) : pictures_(pictures), faults_(faults) {}

std::int64_t CProject::AddTask(const _TaskInfo& record)
{
    _TaskInfo added = record;
    if (added.id != 0)
    {
        // A counter read from a damaged file may sit at the top of its range; wrapping would hand out
        // id 0, the root record's.
        if (idCounter_ + 1 == 0)
            return -1;
        added.id = idCounter_ + 1;
    }
    try
    {
        records_.push_back(added);
    }
    catch (const std::bad_alloc&)
    {
        lastError_ = StoreError::OutOfMemory;
        return -1;
    }
    if (added.id != 0)
        idCounter_ = added.id;
    dirty_ = true;
    return added.id;
}

std::int64_t CProject::RemoveTask(std::uint32_t id)
{
    const auto it = FindById(records_, id);
    if (it == records_.end())
        return -1;
    records_.erase(it);
    dirty_ = true;
    return static_cast<std::int64_t>(records_.size());
}

int CProject::UpdateTask(std::uint32_t id, const _TaskInfo& record)
{
    const auto it = FindById(records_, id);
    if (it == records_.end())
        return 0;
    if (!SameTaskFields(*it, record))
    {
        *it = record;
        dirty_ = true;
    }
    return 1;
}

const _TaskInfo* CProject::FindTask(std::uint32_t id) const
{
    const auto it = FindById(records_, id);
    return it == records_.end() ? nullptr : &*it;
}

void CProject::ResetProject()
{
    CloseProjectFiles();
    records_.clear();
    idCounter_ = 0;
    dirty_ = false;
    header_ = {};
    fileHeader_ = {};
}

void CProject::NewProject()
{
    ResetProject();
    static_cast<void>(AddTask(NewProjectRootRecord()));
    dirty_ = false;
}
