#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/store_error.h"
#include "model/task_info.h"

// The open project: the root record (id 0: the project's name and default options) followed by the
// tasks in creation order, owned by value. Touched only by the user-interface thread; a run works on
// copies.
class CProject
{
public:
    // Appends a copy of the record. A record with a non-zero id gets the next id of the counter; id 0
    // is kept (only the root record is added so). Returns the id given, or -1 when the record could not
    // be added (the list is then unchanged).
    [[nodiscard]] std::int64_t AddTask(const _TaskInfo& record);
    // Returns the new record count, or -1 when no record has that id.
    std::int64_t RemoveTask(std::uint32_t id);
    // Replaces the record with that id unless every field already compares equal (texts as
    // NUL-terminated strings). Returns 1 when a record with that id exists, else 0.
    int UpdateTask(std::uint32_t id, const _TaskInfo& record);
    [[nodiscard]] const _TaskInfo* FindTask(std::uint32_t id) const;

    // Empties the project: no records, counter 0, not dirty.
    void ResetProject();
    // A new project: the reset project with the root record of a new project, not dirty.
    void NewProject();

    [[nodiscard]] std::span<const _TaskInfo> Records() const { return records_; }
    [[nodiscard]] std::size_t RecordCount() const { return records_.size(); }
    // The highest task id handed out; never decreases, so ids are not reused after removal.
    [[nodiscard]] std::uint32_t IdCounter() const { return idCounter_; }
    [[nodiscard]] bool IsDirty() const { return dirty_; }
    [[nodiscard]] StoreError LastError() const { return lastError_; }

private:
    std::vector<_TaskInfo> records_;
    std::uint32_t idCounter_ = 0;
    bool dirty_ = false;
    StoreError lastError_ = StoreError::None;
};
