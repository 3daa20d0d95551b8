#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/picture_record.h"
#include "model/sort_key.h"

namespace fotorake
{

// An ordered list of picture records, shown a task at a time and a page at a time: the project's
// pictures inside the picture database, or the result of a search. Sorting by any of the eleven keys is
// stable in both directions (ties keep their previous order); while a task is selected the list is also
// grouped by task, so that each task's pictures are contiguous in key order. Removed records keep their
// place in the order but are never counted or shown.
//
// Every operation takes the list's own lock, which callers that also hold the picture database's lock
// take inside it, never around it. Records are copied out, never referenced, so a caller holds no lock
// while it works on them.
class PictureRecordList
{
public:
    struct Order
    {
        int key = kSortTaskOrder;
        bool ascending = true;
        bool operator==(const Order&) const = default;
    };

    // Appends a copy at the end; the list then needs sorting before a task is next selected.
    void Append(const PictureRecord& picture);
    void Append(std::span<const PictureRecord> pictures);
    // Empties the list, its page and its indexes; the order and the task filter stay.
    void Clear();
    // Replaces the record with the picture's taskId and id by the picture. False when there is none.
    bool Update(const PictureRecord& picture);

    // Sorts by a key (1 … 11; anything else does nothing), then groups by task while a task is selected.
    void SortBy(int key, bool ascending);
    // Shows one task (0: all), re-sorting first when records were appended since the last sort.
    void SelectTask(std::int32_t taskId);

    // Copies page `pageNumber` (from 1) of the task's records (0: all) into the page; the count copied.
    std::size_t ExtractPage(std::int32_t taskId, std::size_t perPage, std::int64_t pageNumber);
    // The page last extracted.
    [[nodiscard]] std::vector<PictureRecord> Page() const;
    // The page (from 1) of the task's records that holds the picture, or -1.
    [[nodiscard]] std::int64_t PageOf(std::int32_t taskId, std::size_t perPage, std::uint32_t pictureId) const;
    // The last record of that page when the page is full, else nullopt.
    [[nodiscard]] std::optional<PictureRecord> LastOfPage(std::int32_t taskId, std::size_t perPage,
                                                          std::int64_t pageNumber) const;

    // Whether any record's savedName equals the name in its first 22 characters. O(1).
    [[nodiscard]] bool NameInUse(std::string_view savedName) const;

    // Positions [first, end) of the task's contiguous run of records (the first run when the list is not
    // grouped), or of the whole list for task 0; empty when no record has the task.
    struct Range
    {
        std::size_t first = 0;
        std::size_t end = 0;
        [[nodiscard]] bool Empty() const { return first == end; }
    };
    [[nodiscard]] Range TaskRange(std::int32_t taskId) const;
    // The record at a position of the current order.
    [[nodiscard]] std::optional<PictureRecord> At(std::size_t position) const;
    // Copies of the records at positions [first, first + count), clipped to the list.
    [[nodiscard]] std::vector<PictureRecord> Slice(std::size_t first, std::size_t count) const;
    // Calls visit(index, record) for the records with append indexes [first, first + count), clipped to the
    // list, in the order they were appended, which is their order in memory: for walks whose order does not
    // matter. Runs under the list's lock: visit must not call the list or anything that takes the picture
    // database's lock.
    template <typename Visit> void ForEachAppended(std::size_t first, std::size_t count, const Visit& visit) const
    {
        std::lock_guard lock(lock_);
        for (std::size_t index = first; index < records_.size() && index - first < count; ++index)
            visit(index, records_[index]);
    }
    // Copies, in the current order, of the records whose append index is marked.
    [[nodiscard]] std::vector<PictureRecord> MarkedInOrder(const std::vector<bool>& marked) const;
    // A copy of every record in the current order.
    [[nodiscard]] std::vector<PictureRecord> Records() const;
    [[nodiscard]] std::optional<PictureRecord> FindById(std::uint32_t pictureId) const;

    [[nodiscard]] std::size_t Size() const;
    // Records that are not removed, of the selected task or of the whole list.
    [[nodiscard]] std::size_t VisibleCount() const;
    [[nodiscard]] std::int32_t TaskFilter() const;
    [[nodiscard]] Order CurrentOrder() const;
    [[nodiscard]] bool NeedsSort() const;

private:
    // One position of the order, with what paging and counting need so that they never touch the records.
    struct Entry
    {
        std::uint32_t slot; // index into records_, which never move
        std::uint32_t id;
        std::int32_t taskId;
        bool removed;
    };
    using NameKey = std::array<char, 22>;
    struct NameKeyHash
    {
        std::size_t operator()(const NameKey& key) const noexcept;
    };

    [[nodiscard]] static NameKey KeyOf(std::string_view savedName);
    [[nodiscard]] static Entry EntryOf(const PictureRecord& picture, std::uint32_t slot);
    void AppendLocked(const PictureRecord& picture);
    void ApplyKeyLocked(int key, bool ascending);
    void GroupByTaskLocked();
    // Puts the entry at positions[i] of the current order at position i.
    void ReorderLocked(const std::vector<std::uint32_t>& positions);
    void RecountLocked();
    void ReindexPositionsLocked();
    [[nodiscard]] Range TaskRangeLocked(std::int32_t taskId) const;
    // The position of the first record of page `pageNumber` within the range, or range.end.
    [[nodiscard]] std::size_t PageStartLocked(Range range, std::size_t perPage, std::int64_t pageNumber) const;
    [[nodiscard]] bool Visible(const Entry& entry) const;
    [[nodiscard]] std::optional<std::uint32_t> SlotOfLocked(const PictureRecord& picture) const;

    mutable std::mutex lock_;
    std::vector<PictureRecord> records_; // in the order they were appended
    std::vector<Entry> order_;
    std::vector<std::uint32_t> positionOfSlot_;
    std::unordered_map<std::uint32_t, std::uint32_t> slotOfId_;
    std::unordered_map<NameKey, std::uint32_t, NameKeyHash> nameCounts_;
    std::vector<PictureRecord> page_;
    std::size_t visibleCount_ = 0;
    bool needsSort_ = false;
    Order currentOrder_;
    std::int32_t taskFilter_ = 0;
};

} // namespace fotorake
