#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "model/profile_record.h"
#include "model/record_compare.h"
#include "model/record_list.h"
#include "model/store_error.h"

namespace fotorake
{

class WriteFaults;

// The picture filter profiles that every project shares, root profile first, owned by value, and their
// file. Touched only by the user-interface thread.
class ProfileList
{
public:
    // The same contracts as the task list of ProjectRecords: non-zero ids are replaced by the next id of the
    // counter; -1 when the record could not be added.
    [[nodiscard]] std::int32_t AddProfile(const ProfileRecord& record);
    // The new record count, or -1 when no record has that id.
    std::int32_t RemoveProfile(std::int32_t id);
    // 1 when a record with that id exists, else 0; the record is replaced only when a field differs.
    int UpdateProfile(std::int32_t id, const ProfileRecord& record);
    [[nodiscard]] const ProfileRecord* FindProfile(std::int32_t id) const;

    // Reads the profile file: its counter, then its whole records as they are (a ragged tail is
    // ignored). 1 when at least one record was read, else 0; a file that cannot be opened leaves the
    // list as it was.
    int LoadProfiles(const std::filesystem::path& file);
    // LoadProfiles, falling back to the built-in root profile when nothing could be read, with the ready
    // profiles when there is no file at all (the list is then dirty, so the next save writes the file).
    void LoadProfilesOrBuiltIn(const std::filesystem::path& file);
    // Replaces the file durably when the list is dirty. 1 when written (or nothing to write), else 0
    // with the old file left as it was.
    int SaveProfiles(const std::filesystem::path& file, WriteFaults* faults = nullptr);

    [[nodiscard]] std::span<const ProfileRecord> Records() const { return profiles_.records; }
    [[nodiscard]] std::size_t RecordCount() const { return profiles_.records.size(); }
    [[nodiscard]] std::int32_t IdCounter() const { return profiles_.idCounter; }
    [[nodiscard]] bool IsDirty() const { return profiles_.dirty; }
    [[nodiscard]] StoreError LastError() const { return lastError_; }

private:
    RecordList<ProfileRecord, std::int32_t, SameProfileFields> profiles_;
    StoreError lastError_ = StoreError::None;
};

} // namespace fotorake
