#include "model/profile_list.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

#include "model/profile_defaults.h"
#include "model/record_compare.h"
#include "platform/durable_file.h"

// Records and the counter are copied byte for byte into a little-endian file.
static_assert(std::endian::native == std::endian::little);

namespace
{
template <typename Records> auto FindById(Records& records, std::int32_t id)
{
    return std::find_if(records.begin(), records.end(), [id](const _ProfileInfo& r) { return r.id == id; });
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

std::int32_t CProfileList::AddProfile(const _ProfileInfo& record)
{
    _ProfileInfo added = record;
    if (added.id != 0)
    {
        // A counter read from a damaged file may sit at the end of its range or at -1; neither may
        // hand out an overflowing id or the root profile's id 0.
        if (idCounter_ == std::numeric_limits<std::int32_t>::max() || idCounter_ == -1)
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

std::int32_t CProfileList::RemoveProfile(std::int32_t id)
{
    const auto it = FindById(records_, id);
    if (it == records_.end())
        return -1;
    records_.erase(it);
    dirty_ = true;
    return static_cast<std::int32_t>(records_.size());
}

int CProfileList::UpdateProfile(std::int32_t id, const _ProfileInfo& record)
{
    const auto it = FindById(records_, id);
    if (it == records_.end())
        return 0;
    if (!SameProfileFields(*it, record))
    {
        *it = record;
        dirty_ = true;
    }
    return 1;
}

const _ProfileInfo* CProfileList::FindProfile(std::int32_t id) const
{
    const auto it = FindById(records_, id);
    return it == records_.end() ? nullptr : &*it;
}

int CProfileList::LoadProfiles(const std::filesystem::path& file)
{
    const std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in)
    {
        lastError_ = StoreError::OpenFailed;
        return 0;
    }
    std::int32_t counter = 0;
    const bool counterRead = std::fread(&counter, sizeof counter, 1, in.get()) == 1;
    records_.clear();
    dirty_ = false;
    if (counterRead)
        idCounter_ = counter;
    _ProfileInfo record;
    while (counterRead && std::fread(&record, sizeof record, 1, in.get()) == 1)
    {
        try
        {
            records_.push_back(record);
        }
        catch (const std::bad_alloc&)
        {
            lastError_ = StoreError::OutOfMemory;
            records_.clear();
            return 0;
        }
    }
    return records_.empty() ? 0 : 1;
}

void CProfileList::LoadProfilesOrBuiltIn(const std::filesystem::path& file)
{
    if (LoadProfiles(file) == 0)
        static_cast<void>(AddProfile(BuiltInRootProfile()));
}

int CProfileList::SaveProfiles(const std::filesystem::path& file, WriteFaults* faults)
{
    if (!dirty_)
        return 1;
    std::error_code ignored;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ignored);
    DurableFile out(file, 0644, faults);
    bool written = out.Open() && out.Write(&idCounter_, sizeof idCounter_);
    for (const auto& record : records_)
        written = written && out.Write(&record, sizeof record);
    if (!written || !out.Commit())
    {
        lastError_ = StoreError::WriteFailed;
        return 0;
    }
    dirty_ = false;
    return 1;
}
