#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "model/store_error.h"

namespace fotorake
{

// The records of a task or profile list in creation order, owned by value, with the counter that
// numbers new ones (never decreasing, so ids are not reused after a removal) and whether the list
// changed since it was last read or written. Id 0 is the root record's.
template <typename Record, typename Id, bool (*SameFields)(const Record&, const Record&)> struct RecordList
{
    // Appends a copy. A record with a non-zero id gets the counter's next id; id 0 is kept. The id given,
    // or nothing when the counter is spent or memory is short (error says so); the list is then unchanged.
    [[nodiscard]] std::optional<Id> Add(const Record& record, StoreError& error)
    {
        Record added = record;
        if (added.id != 0)
        {
            // A counter read from a damaged file may sit at the top of its range, or at -1 where ids are
            // signed: neither may hand out an overflowing id or the root record's id 0.
            if (idCounter == std::numeric_limits<Id>::max() || static_cast<Id>(idCounter + 1) == 0)
                return std::nullopt;
            added.id = static_cast<Id>(idCounter + 1);
        }
        if (!Append(added, error))
            return std::nullopt;
        if (added.id != 0)
            idCounter = added.id;
        dirty = true;
        return added.id;
    }

    // Appends a record as it is, as a file is read; false when memory is short.
    [[nodiscard]] bool Append(const Record& record, StoreError& error)
    {
        try
        {
            records.push_back(record);
        }
        catch (const std::bad_alloc&)
        {
            error = StoreError::OutOfMemory;
            return false;
        }
        return true;
    }

    // The new record count, or nothing when no record has that id.
    std::optional<std::size_t> Remove(Id id)
    {
        const auto it = Position(*this, id);
        if (it == records.end())
            return std::nullopt;
        records.erase(it);
        dirty = true;
        return records.size();
    }

    // Replaces the record with that id unless every field already compares equal. False when no record
    // has that id.
    bool Update(Id id, const Record& record)
    {
        const auto it = Position(*this, id);
        if (it == records.end())
            return false;
        if (!SameFields(*it, record))
        {
            *it = record;
            dirty = true;
        }
        return true;
    }

    [[nodiscard]] const Record* Find(Id id) const
    {
        const auto it = Position(*this, id);
        return it == records.end() ? nullptr : &*it;
    }

    std::vector<Record> records;
    Id idCounter = 0;
    bool dirty = false;

private:
    template <typename List> static auto Position(List& list, Id id)
    {
        return std::find_if(list.records.begin(), list.records.end(), [id](const Record& r) { return r.id == id; });
    }
};

} // namespace fotorake
