/*
 * Holds the picture records in append order, and a separate display order over them, with every
 * index kept in step under one lock. A record keeps its slot in records_ until the list is
 * cleared. order_ lists Entry copies of each slot's id, task and removed flag in display order,
 * and positionOfSlot_ maps a slot back to its position there. slotOfId_ finds records by id, and
 * nameCounts_ counts stored-name keys for NameInUse. Appending marks the order stale; SortBy or
 * SelectTask reorders it, grouping by task when one is selected, and the paging calls walk one
 * task's run of order_, skipping removed entries.
 */
#include "model/picture_record_list.h"

#include <algorithm>
#include <cstring>

#include "model/picture_sort.h"
#include "platform/text_field.h"

namespace fotorake
{

std::size_t PictureRecordList::NameKeyHash::operator()(const NameKey& key) const noexcept
{
    // Stored names are Base64 digests after their folder character and backslash: any eight of their
    // characters are already well spread.
    std::uint64_t value = 0;
    // Bytes 2 to 9 of the key are read, so this needs a key of at least ten characters. KeyOf
    // zero-fills past a short name, so those bytes are then zeros.
    std::memcpy(&value, key.data() + 2, sizeof value);
    return static_cast<std::size_t>(value * 0x9E3779B97F4A7C15ULL);
}

PictureRecordList::NameKey PictureRecordList::KeyOf(std::string_view savedName)
{
    NameKey key{};
    // find gives npos when there is no zero byte, so the key then takes the first key.size()
    // characters. A name of 5 characters before its first zero byte fills 5 key characters and
    // leaves the rest zero.
    const std::size_t length = std::min(savedName.find('\0'), std::min(savedName.size(), key.size()));
    std::memcpy(key.data(), savedName.data(), length);
    return key;
}

PictureRecordList::Entry PictureRecordList::EntryOf(const PictureRecord& picture, std::uint32_t slot)
{
    // The entry caches id, task and removed flag, so sorting by task, filtering and paging read
    // order_ without touching records_.
    return {slot, picture.id, picture.taskId, picture.state == kPictureRemoved};
}

bool PictureRecordList::Visible(const Entry& entry) const
{
    // Task filter 0 means every task; a removed picture is never visible.
    return !entry.removed && (taskFilter_ == 0 || entry.taskId == taskFilter_);
}

namespace
{
// Makes room for `extra` more elements, growing geometrically, so that the push_backs after it cannot fail.
template <typename T> void MakeRoom(std::vector<T>& elements, std::size_t extra)
{
    // Example: size 8, capacity 8 and extra 1 reserve 16, so repeated single appends do not
    // reallocate each time.
    if (elements.capacity() - elements.size() < extra)
        elements.reserve(std::max(elements.size() + extra, 2 * elements.capacity()));
}
} // namespace

void PictureRecordList::AppendLocked(const PictureRecord& picture)
{
    // Every step that can run out of memory comes before the list changes, or is undone, so that a failed
    // append leaves the list and its indexes as they were.
    MakeRoom(records_, 1);
    MakeRoom(order_, 1);
    MakeRoom(positionOfSlot_, 1);
    const auto slot = static_cast<std::uint32_t>(records_.size());
    records_.push_back(picture);
    const NameKey name = KeyOf(FieldText(picture.savedName));
    try
    {
        ++nameCounts_[name];
    }
    catch (...)
    {
        records_.pop_back();
        throw;
    }
    try
    {
        // try_emplace leaves an existing entry alone, so a repeated id keeps its first slot;
        // FindById returns that record, and SlotOfLocked tries it first.
        slotOfId_.try_emplace(picture.id, slot);
    }
    catch (...)
    {
        // The name count is undone along with the record, and a key that drops to zero is erased,
        // so NameInUse stays exact.
        if (--nameCounts_[name] == 0)
            nameCounts_.erase(name);
        records_.pop_back();
        throw;
    }
    // After MakeRoom these push_backs cannot reallocate, so nothing can fail once the name and id
    // indexes have changed.
    order_.push_back(EntryOf(picture, slot));
    positionOfSlot_.push_back(static_cast<std::uint32_t>(order_.size() - 1));
    if (Visible(order_.back()))
        ++visibleCount_;
    // The new entry sits at the end of the display order, so SelectTask re-applies the current
    // sort key while this is set.
    needsSort_ = true;
}

void PictureRecordList::Append(const PictureRecord& picture)
{
    std::lock_guard lock(lock_);
    AppendLocked(picture);
}

void PictureRecordList::Append(std::span<const PictureRecord> pictures)
{
    std::lock_guard lock(lock_);
    // Room for the whole batch is made once. Each append is undone only on its own, so pictures
    // before a failing one stay in the list.
    MakeRoom(records_, pictures.size());
    MakeRoom(order_, pictures.size());
    MakeRoom(positionOfSlot_, pictures.size());
    for (const PictureRecord& picture : pictures)
        AppendLocked(picture);
}

void PictureRecordList::Clear()
{
    std::lock_guard lock(lock_);
    records_.clear();
    order_.clear();
    positionOfSlot_.clear();
    slotOfId_.clear();
    nameCounts_.clear();
    page_.clear();
    visibleCount_ = 0;
    // The task filter and current order are kept, so the next sort or task selection applies them
    // to the new records.
    needsSort_ = false;
}

std::optional<std::uint32_t> PictureRecordList::SlotOfLocked(const PictureRecord& picture) const
{
    const auto found = slotOfId_.find(picture.id);
    if (found == slotOfId_.end())
        return std::nullopt;
    // Example: id 7 is in slot 2 for task 1 and slot 5 for task 3. A picture with id 7 and task 3
    // maps to slot 2, fails this test, and the scan returns 5.
    if (records_[found->second].taskId == picture.taskId)
        return found->second;
    // Only a damaged database repeats an id; then the first record with both ids is the one.
    for (std::size_t slot = 0; slot < records_.size(); ++slot)
    {
        if (records_[slot].id == picture.id && records_[slot].taskId == picture.taskId)
            return static_cast<std::uint32_t>(slot);
    }
    return std::nullopt;
}

bool PictureRecordList::Update(const PictureRecord& picture)
{
    std::lock_guard lock(lock_);
    const auto slot = SlotOfLocked(picture);
    if (!slot)
        return false;
    PictureRecord& record = records_[*slot];
    const NameKey oldName = KeyOf(FieldText(record.savedName));
    const NameKey newName = KeyOf(FieldText(picture.savedName));
    if (oldName != newName)
    {
        if (--nameCounts_[oldName] == 0)
            nameCounts_.erase(oldName);
        ++nameCounts_[newName];
    }
    Entry& entry = order_[positionOfSlot_[*slot]];
    const bool wasVisible = Visible(entry);
    record = picture;
    // Id and task matched, so the removed flag is the only cached part that can change. needsSort_
    // is not set, so a changed sort field moves nothing until the next sort.
    entry.removed = picture.state == kPictureRemoved;
    const bool isVisible = Visible(entry);
    if (wasVisible != isVisible)
        visibleCount_ += isVisible ? 1 : static_cast<std::size_t>(-1);
    return true;
}

void PictureRecordList::ReindexPositionsLocked()
{
    // Every slot appears once in order_, so each slot gets its new position.
    for (std::size_t position = 0; position < order_.size(); ++position)
        positionOfSlot_[order_[position].slot] = static_cast<std::uint32_t>(position);
}

void PictureRecordList::ApplyKeyLocked(int key, bool ascending)
{
    if (key == kSortTaskOrder)
    {
        GroupByTaskLocked();
        return;
    }
    // The pointers follow the current display order, so SortedPositions yields positions into
    // order_.
    std::vector<const PictureRecord*> records(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i)
        records[i] = &records_[order_[i].slot];
    ReorderLocked(SortedPositions(records, key, ascending));
}

void PictureRecordList::GroupByTaskLocked()
{
    std::vector<std::int32_t> taskIds(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i)
        taskIds[i] = order_[i].taskId;
    ReorderLocked(PositionsGroupedByTask(taskIds));
}

void PictureRecordList::ReorderLocked(const std::vector<std::uint32_t>& positions)
{
    // New position i takes the entry at old position positions[i]; {2, 0, 1} puts the third entry
    // first.
    std::vector<Entry> reordered(order_.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        reordered[i] = order_[positions[i]];
    order_.swap(reordered);
    ReindexPositionsLocked();
}

void PictureRecordList::RecountLocked()
{
    visibleCount_ = 0;
    for (const Entry& entry : order_)
    {
        if (Visible(entry))
            ++visibleCount_;
    }
}

void PictureRecordList::SortBy(int key, bool ascending)
{
    // An unknown key is ignored before locking; the order and needsSort_ stay as they were.
    if (!IsSortKey(key))
        return;
    std::lock_guard lock(lock_);
    ApplyKeyLocked(key, ascending);
    currentOrder_ = {key, ascending};
    needsSort_ = false;
    // With a task selected, the sorted order is grouped again, because TaskRangeLocked reads only
    // one contiguous run per task.
    if (taskFilter_ != 0)
        GroupByTaskLocked();
    RecountLocked();
}

void PictureRecordList::SelectTask(std::int32_t taskId)
{
    std::lock_guard lock(lock_);
    const bool groupedByKeyAlone = currentOrder_.key != kSortTaskOrder;
    // Stale order is re-sorted by the current key. Otherwise grouping is needed only when going
    // from all tasks to one: an order already filtered by a task is still grouped, and choosing 0
    // keeps the grouping as it is.
    if (needsSort_)
    {
        ApplyKeyLocked(currentOrder_.key, currentOrder_.ascending);
        needsSort_ = false;
        if (taskId != 0 && groupedByKeyAlone)
            GroupByTaskLocked();
    }
    else if (taskFilter_ == 0 && taskId != 0 && groupedByKeyAlone)
        GroupByTaskLocked();
    taskFilter_ = taskId;
    RecountLocked();
}

PictureRecordList::Range PictureRecordList::TaskRangeLocked(std::int32_t taskId) const
{
    if (taskId == 0)
        return {0, order_.size()};
    std::size_t first = 0;
    // Only the first run of the task counts, and removed entries stay inside it. A task with no
    // entries gives the empty range {size, size}.
    while (first < order_.size() && order_[first].taskId != taskId)
        ++first;
    std::size_t end = first;
    while (end < order_.size() && order_[end].taskId == taskId)
        ++end;
    return {first, end};
}

std::size_t PictureRecordList::PageStartLocked(Range range, std::size_t perPage, std::int64_t pageNumber) const
{
    // A page size of 0 or a page number below 1 gives an empty page.
    if (perPage == 0 || pageNumber < 1)
        return range.end;
    // Pages past the end of any list that fits in memory: skip no further than the range.
    const auto pagesBefore = static_cast<std::uint64_t>(pageNumber - 1);
    // Since pagesBefore is at most range.end / perPage, the product below is at most range.end and
    // cannot overflow.
    if (pagesBefore > range.end / perPage)
        return range.end;
    std::size_t skip = static_cast<std::size_t>(pagesBefore) * perPage;
    std::size_t position = range.first;
    // Only entries that are not removed are counted. For perPage 10 and page 3, 20 are skipped,
    // and the result is the 21st such entry or the end.
    for (; position < range.end; ++position)
    {
        if (order_[position].removed)
            continue;
        if (skip == 0)
            break;
        --skip;
    }
    return position;
}

std::size_t PictureRecordList::ExtractPage(std::int32_t taskId, std::size_t perPage, std::int64_t pageNumber)
{
    std::lock_guard lock(lock_);
    page_.clear();
    const Range range = TaskRangeLocked(taskId);
    // The taskId argument chooses the range; the list's own task filter is not consulted.
    for (std::size_t position = PageStartLocked(range, perPage, pageNumber);
         position < range.end && page_.size() < perPage; ++position)
    {
        if (!order_[position].removed)
            page_.push_back(records_[order_[position].slot]);
    }
    return page_.size();
}

std::vector<PictureRecord> PictureRecordList::Page() const
{
    std::lock_guard lock(lock_);
    return page_;
}

std::int64_t PictureRecordList::PageOf(std::int32_t taskId, std::size_t perPage, std::uint32_t pictureId) const
{
    std::lock_guard lock(lock_);
    if (perPage == 0)
        return -1;
    const Range range = TaskRangeLocked(taskId);
    std::size_t before = 0;
    for (std::size_t position = range.first; position < range.end; ++position)
    {
        const Entry& entry = order_[position];
        if (entry.removed)
            continue;
        // With 25 visible entries before the picture and perPage 10, the result is page 3. A
        // removed picture, or one outside the task's run, gives -1.
        if (entry.id == pictureId)
            return static_cast<std::int64_t>(before / perPage + 1);
        ++before;
    }
    return -1;
}

std::optional<PictureRecord> PictureRecordList::LastOfPage(std::int32_t taskId, std::size_t perPage,
                                                           std::int64_t pageNumber) const
{
    std::lock_guard lock(lock_);
    const Range range = TaskRangeLocked(taskId);
    std::size_t taken = 0;
    for (std::size_t position = PageStartLocked(range, perPage, pageNumber); position < range.end; ++position)
    {
        if (order_[position].removed)
            continue;
        // Only a full page has a last record: a shorter page, or perPage 0, gives nullopt.
        if (++taken == perPage)
            return records_[order_[position].slot];
    }
    return std::nullopt;
}

bool PictureRecordList::NameInUse(std::string_view savedName) const
{
    const NameKey key = KeyOf(savedName);
    std::lock_guard lock(lock_);
    // Keys are erased at zero, so any present key belongs to a record. Removed records keep their
    // names counted until Clear.
    return nameCounts_.contains(key);
}

PictureRecordList::Range PictureRecordList::TaskRange(std::int32_t taskId) const
{
    std::lock_guard lock(lock_);
    return TaskRangeLocked(taskId);
}

std::optional<PictureRecord> PictureRecordList::At(std::size_t position) const
{
    std::lock_guard lock(lock_);
    if (position >= order_.size())
        return std::nullopt;
    // position counts in display order, not append order.
    return records_[order_[position].slot];
}

std::vector<PictureRecord> PictureRecordList::Slice(std::size_t first, std::size_t count) const
{
    std::lock_guard lock(lock_);
    std::vector<PictureRecord> slice;
    if (first >= order_.size())
        return slice;
    // Taking the smaller of count and what remains keeps first + count from overflowing when
    // Records passes the largest size_t.
    const std::size_t end = first + std::min(count, order_.size() - first);
    slice.reserve(end - first);
    for (std::size_t position = first; position < end; ++position)
        slice.push_back(records_[order_[position].slot]);
    return slice;
}

std::vector<PictureRecord> PictureRecordList::MarkedInOrder(const std::vector<bool>& marked) const
{
    std::lock_guard lock(lock_);
    std::vector<PictureRecord> copies;
    for (const Entry& entry : order_)
    {
        // marked is indexed by slot, in append order, but copies come out in display order. Slots
        // beyond marked count as unmarked.
        if (entry.slot < marked.size() && marked[entry.slot])
            copies.push_back(records_[entry.slot]);
    }
    return copies;
}

std::vector<PictureRecord> PictureRecordList::Records() const
{
    return Slice(0, static_cast<std::size_t>(-1));
}

std::optional<PictureRecord> PictureRecordList::FindById(std::uint32_t pictureId) const
{
    std::lock_guard lock(lock_);
    const auto found = slotOfId_.find(pictureId);
    if (found == slotOfId_.end())
        return std::nullopt;
    // This is the first record appended with this id, whatever its task.
    return records_[found->second];
}

std::size_t PictureRecordList::Size() const
{
    std::lock_guard lock(lock_);
    // This count includes removed pictures and other tasks' pictures; VisibleCount leaves them
    // out.
    return order_.size();
}

std::size_t PictureRecordList::VisibleCount() const
{
    std::lock_guard lock(lock_);
    return visibleCount_;
}

std::int32_t PictureRecordList::TaskFilter() const
{
    std::lock_guard lock(lock_);
    return taskFilter_;
}

PictureRecordList::Order PictureRecordList::CurrentOrder() const
{
    std::lock_guard lock(lock_);
    return currentOrder_;
}

bool PictureRecordList::NeedsSort() const
{
    std::lock_guard lock(lock_);
    return needsSort_;
}

} // namespace fotorake
