/*
 * Keeps the shared profile list in memory and mirrors it to a file. The file is a 32-bit id
 * counter followed by whole 124-byte records, copied as they are in memory. LoadProfiles replaces
 * the list and leaves it clean. SaveProfiles writes only a dirty list and clears the flag after a
 * committed write. LoadProfilesOrBuiltIn falls back to built-in records when the file yields none,
 * and its adds leave the list dirty so the next save writes the file.
 */
#include "model/profile_list.h"

#include <bit>
#include <cstdio>
#include <memory>
#include <optional>

#include "model/profile_defaults.h"
#include "model/ready_profiles.h"
#include "platform/durable_file.h"

namespace fotorake
{

// Records and the counter are copied byte for byte into a little-endian file.
static_assert(std::endian::native == std::endian::little);

namespace
{
// Deleter for unique_ptr, so the profile file is closed on every return path of LoadProfiles.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

std::int32_t ProfileList::AddProfile(const ProfileRecord& record)
{
    // -1 stands for a failed add; the reason is left in lastError_.
    return profiles_.Add(record, lastError_).value_or(-1);
}

std::int32_t ProfileList::RemoveProfile(std::int32_t id)
{
    const std::optional<std::size_t> count = profiles_.Remove(id);
    return count ? static_cast<std::int32_t>(*count) : -1;
}

int ProfileList::UpdateProfile(std::int32_t id, const ProfileRecord& record)
{
    return profiles_.Update(id, record) ? 1 : 0;
}

const ProfileRecord* ProfileList::FindProfile(std::int32_t id) const
{
    return profiles_.Find(id);
}

int ProfileList::LoadProfiles(const std::filesystem::path& file)
{
    const std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in)
    {
        lastError_ = StoreError::OpenFailed;
        // Returning before anything is cleared keeps the current list when the file cannot be
        // opened.
        return 0;
    }
    std::int32_t counter = 0;
    // A file shorter than 4 bytes still empties the list below, but it keeps the old counter and
    // reads no records.
    const bool counterRead = std::fread(&counter, sizeof counter, 1, in.get()) == 1;
    profiles_.records.clear();
    profiles_.dirty = false;
    if (counterRead)
        profiles_.idCounter = counter;
    ProfileRecord record;
    // Reading stops at the first short read, so a tail of 1 to 123 bytes is dropped; a 302-byte
    // file (4 + 2×124 + 50) yields two records.
    while (counterRead && std::fread(&record, sizeof record, 1, in.get()) == 1)
    {
        if (!profiles_.Append(record, lastError_))
        {
            // A record the list refuses empties the whole list rather than keeping part of it; the
            // counter read above stays.
            profiles_.records.clear();
            return 0;
        }
    }
    return profiles_.records.empty() ? 0 : 1;
}

void ProfileList::LoadProfilesOrBuiltIn(const std::filesystem::path& file)
{
    if (LoadProfiles(file) != 0)
        return;
    // The root profile is added before the ready ones so it stays at the front.
    static_cast<void>(AddProfile(BuiltInRootProfile()));
    // Only a settings folder that never had a profile file gets the ready ones: a file that exists but
    // cannot be read is the user's, and nothing is added to what might be read later.
    std::error_code error;
    // An error from exists, such as a folder that cannot be searched, counts as an existing file,
    // so no ready profiles are added then.
    if (std::filesystem::exists(file, error) || error)
        return;
    for (const ProfileRecord& ready : ReadyProfiles())
        static_cast<void>(AddProfile(ready));
}

int ProfileList::SaveProfiles(const std::filesystem::path& file, WriteFaults* faults)
{
    // A clean list succeeds without touching the file.
    if (!profiles_.dirty)
        return 1;
    std::error_code ignored;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ignored);
    DurableFile out(file, 0644, faults);
    // Chaining with && means that after one failed write no further Write is tried and Commit is
    // skipped.
    bool written = out.Open() && out.Write(&profiles_.idCounter, sizeof profiles_.idCounter);
    for (const auto& record : profiles_.records)
        written = written && out.Write(&record, sizeof record);
    if (!written || !out.Commit())
    {
        lastError_ = StoreError::WriteFailed;
        return 0;
    }
    profiles_.dirty = false;
    return 1;
}

} // namespace fotorake
