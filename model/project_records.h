#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "model/project_file_header.h"
#include "model/record_compare.h"
#include "model/record_list.h"
#include "model/store_error.h"
#include "model/task_record.h"
#include "platform/md5.h"

namespace fotorake
{

class ProjectPictureDatabase;
class Prompter;
class WriteFaults;

// The open project: the root record (id 0: the project's name and default options) followed by the
// tasks in creation order, owned by value, and the project file that stores them. Touched only by the
// user-interface thread; a run works on copies.
class ProjectRecords
{
public:
    // The picture database is opened, created, flushed and closed with the project file; without one
    // only the picture folder is made. Write faults are a test seam for the file writes.
    explicit ProjectRecords(ProjectPictureDatabase* pictures = nullptr, WriteFaults* faults = nullptr);

    // Appends a copy of the record. A record with a non-zero id gets the next id of the counter; id 0
    // is kept (only the root record is added so). Returns the id given, or -1 when the record could not
    // be added (the list is then unchanged).
    [[nodiscard]] std::int64_t AddTask(const TaskRecord& record);
    // Returns the new record count, or -1 when no record has that id.
    std::int64_t RemoveTask(std::uint32_t id);
    // Replaces the record with that id unless every field already compares equal (texts as
    // NUL-terminated strings). Returns 1 when a record with that id exists, else 0.
    int UpdateTask(std::uint32_t id, const TaskRecord& record);
    [[nodiscard]] const TaskRecord* FindTask(std::uint32_t id) const;

    // Writes a new project file holding the header only and makes the picture folder and a new picture
    // database beside it. The records reach the file with the SaveProject that follows. 1 or 0; on
    // failure no project file is open and the records stay in memory.
    int CreateProjectFile(const std::filesystem::path& path);
    // Reads a project file, asks for its password when it has one, and opens its picture database. 1,
    // or 0 with an empty project (LastError tells why, where a code applies). A partial record at the
    // end is ignored; the prompter is told what was left out, and the first save keeps the file as it
    // was found in "NAME.FRP.bak".
    int OpenProjectFile(const std::filesystem::path& path, Prompter& prompter);
    // Writes the counter, the reserved options block and every record, replacing the file durably, and
    // flushes the picture database. Does nothing when the project is not dirty. 1 or 0; a failed save
    // leaves the file as it was.
    int SaveProject();
    // Writes the password flag ("1" and the digest, or "0" for an empty text, leaving the stored digest)
    // into the open file. The password takes effect when the project is next opened. 1 or 0.
    int WritePassword(std::string_view text, const Md5Digest& digest);
    // Closes the project file and the picture database; the records stay.
    void CloseProjectFiles();
    // Closes the files and empties the project: no records, counter 0, header fields zero, not dirty.
    void ResetProject();
    // A new project: the reset project with the root record of a new project, not dirty.
    void NewProject();

    [[nodiscard]] std::span<const TaskRecord> Records() const { return tasks_.records; }
    [[nodiscard]] std::size_t RecordCount() const { return tasks_.records.size(); }
    // The highest task id handed out; never decreases, so ids are not reused after removal.
    [[nodiscard]] std::uint32_t IdCounter() const { return tasks_.idCounter; }
    [[nodiscard]] bool IsDirty() const { return tasks_.dirty; }
    [[nodiscard]] StoreError LastError() const { return lastError_; }
    // The header as it was read or created (a password written since is not in it).
    [[nodiscard]] const ProjectFileHeader& Header() const { return header_; }
    // The open project file; empty when none is open.
    [[nodiscard]] const std::filesystem::path& FilePath() const { return filePath_; }

private:
    int FailOpen(StoreError error);
    // Copies the open file as it stands to "NAME.FRP.bak", durably.
    [[nodiscard]] bool KeepBackup();
    [[nodiscard]] bool OpenPictureFolder(bool createDatabase);

    ProjectPictureDatabase* pictures_;
    WriteFaults* faults_;
    RecordList<TaskRecord, std::uint32_t, SameTaskFields> tasks_;
    StoreError lastError_ = StoreError::None;
    ProjectFileHeader header_;
    // The header as it stands in the file, which WritePassword changes and SaveProject keeps.
    ProjectFileHeader fileHeader_;
    std::filesystem::path filePath_;
    bool picturesOpen_ = false;
    bool keepBackupAtSave_ = false; // the file was opened with a partial record at its end
};

} // namespace fotorake
