// The project file functions of ProjectRecords.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "model/picture_folder.h"
#include "model/project_picture_database.h"
#include "model/project_records.h"
#include "platform/durable_file.h"
#include "platform/fd_io.h"
#include "platform/file_descriptor.h"
#include "platform/prompter.h"
#include "platform/read_only_mount.h"
#include "platform/user_text.h"

namespace fotorake
{

// Task records are copied byte for byte into a little-endian file.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(TaskRecord) == ProjectFileHeader::kRecordSize);

namespace
{
// The project file holds site passwords in plain text, so only its owner may read it.
constexpr mode_t kProjectFileMode = 0600;

// Opens a regular file for reading and writing, as a project is kept; none when that is not possible.
FileDescriptor OpenForUpdate(const std::filesystem::path& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    // A project on a read-only file system can still be read; nothing can ever be saved over it there.
    if (!file.IsOpen() && OnReadOnlyFileSystem(path))
        file.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status
    {
    };
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileDescriptor();
    return file;
}

// The whole file as it stands; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    const FileDescriptor file = path.empty() ? FileDescriptor() : OpenForUpdate(path);
    if (!file.IsOpen())
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;)
    {
        const IoResult got = ReadFully(file.Get(), buffer, sizeof buffer);
        if (got.end == IoEnd::Failed)
            return std::nullopt;
        bytes.append(buffer, got.bytes);
        if (!got.Complete())
            return bytes;
    }
}

// The warning for a file whose last task record is cut short, naming what the cut record still tells.
std::string RaggedTailWarning(const std::filesystem::path& path, const char* bytes, std::size_t count)
{
    std::string left =
        "a partial task record (" + std::to_string(count) + " of " + std::to_string(sizeof(TaskRecord)) + " bytes)";
    if (count >= offsetof(TaskRecord, name))
    {
        std::uint32_t id = 0;
        std::memcpy(&id, bytes + offsetof(TaskRecord, id), sizeof id);
        const std::string_view rest(bytes + offsetof(TaskRecord, name),
                                    std::min(count - offsetof(TaskRecord, name), sizeof TaskRecord::name));
        left += ", task " + std::to_string(id);
        if (const std::string_view name = rest.substr(0, rest.find('\0')); !name.empty())
            left += " \"" + std::string(name) + "\"";
    }
    return "The project file " + path.string() + " ends with " + left +
           ", which was left out. Its first save keeps the file as it is now in " + path.string() + ".bak.";
}
} // namespace

int ProjectRecords::FailOpen(StoreError error)
{
    ResetProject();
    if (error != StoreError::None)
        lastError_ = error;
    return 0;
}

bool ProjectRecords::OpenPictureFolder(bool createDatabase)
{
    const auto folder = PictureFolderFor(filePath_);
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        return false;
    if (pictures_ == nullptr)
        return true;
    picturesOpen_ = createDatabase ? pictures_->Create(folder) : pictures_->OpenOrCreate(folder);
    return picturesOpen_;
}

int ProjectRecords::CreateProjectFile(const std::filesystem::path& path)
{
    CloseProjectFiles();
    ProjectFileHeader header = header_;
    header.idCounter = tasks_.idCounter;
    header.created = static_cast<std::uint32_t>(std::time(nullptr));
    if (!WriteFileDurably(path, header.Encode(), kProjectFileMode, faults_))
        return 0;
    if (const FileDescriptor check = OpenForUpdate(path); !check.IsOpen())
    {
        lastError_ = StoreError::OpenFailed;
        return 0;
    }
    header_ = header;
    fileHeader_ = header;
    filePath_ = path;
    if (!OpenPictureFolder(true))
    {
        CloseProjectFiles();
        return 0;
    }
    // The file holds no records yet: the next save must write them.
    tasks_.dirty = true;
    return 1;
}

int ProjectRecords::OpenProjectFile(const std::filesystem::path& path, Prompter& prompter)
{
    CloseProjectFiles();
    lastError_ = StoreError::None;
    const FileDescriptor file = OpenForUpdate(path);
    if (!file.IsOpen())
        return FailOpen(StoreError::OpenFailed);

    std::string headerBytes(ProjectFileHeader::kHeaderSize, '\0');
    const IoResult headerRead = ReadFully(file.Get(), headerBytes.data(), headerBytes.size());
    headerBytes.resize(headerRead.end == IoEnd::Failed ? 0 : headerRead.bytes);
    ProjectFileHeader header;
    if (const StoreError error = ProjectFileHeader::Decode(headerBytes, header); error != StoreError::None)
        return FailOpen(error);

    tasks_.records.clear();
    TaskRecord record;
    IoResult got;
    while ((got = ReadFully(file.Get(), &record, sizeof record)).Complete())
    {
        if (StoreError error = StoreError::None; !tasks_.Append(record, error))
            return FailOpen(error);
    }
    if (got.end == IoEnd::Failed || tasks_.records.empty())
        return FailOpen(StoreError::None);
    // A cut last record is ignored as the format wants, but the user hears of it and the file as found
    // survives the next save.
    const std::optional<std::string> raggedTail =
        got.bytes > 0 ? std::optional(RaggedTailWarning(path, reinterpret_cast<const char*>(&record), got.bytes))
                      : std::nullopt;

    if (header.HasPassword())
    {
        for (;;)
        {
            const auto password = prompter.AskPassword(user_text::kPassword);
            if (!password)
                return FailOpen(StoreError::None);
            if (header.DigestMatches(*password))
                break;
            prompter.ShowMessage(user_text::kWrongPassword);
        }
    }

    filePath_ = path;
    if (!OpenPictureFolder(false))
        return FailOpen(StoreError::None);
    tasks_.idCounter = header.idCounter;
    header_ = header;
    fileHeader_ = header;
    tasks_.dirty = false;
    keepBackupAtSave_ = raggedTail.has_value();
    if (raggedTail)
        prompter.ShowMessage(*raggedTail);
    return 1;
}

bool ProjectRecords::KeepBackup()
{
    const std::optional<std::string> bytes = ReadWholeFile(filePath_);
    std::filesystem::path backup = filePath_;
    backup += ".bak";
    return bytes && WriteFileDurably(backup, *bytes, kProjectFileMode, faults_);
}

int ProjectRecords::SaveProject()
{
    if (!tasks_.dirty)
        return 1;
    if (filePath_.empty())
    {
        lastError_ = StoreError::WriteFailed;
        return 0;
    }
    if (keepBackupAtSave_ && !KeepBackup())
    {
        lastError_ = StoreError::WriteFailed;
        return 0;
    }
    keepBackupAtSave_ = false;
    ProjectFileHeader header = fileHeader_;
    header.idCounter = tasks_.idCounter;
    header.reservedOptions = header_.reservedOptions;
    DurableFile out(filePath_, kProjectFileMode, faults_);
    bool written = out.Open() && out.Write(header.Encode());
    for (const auto& record : tasks_.records)
        written = written && out.Write(&record, sizeof record);
    if (!written || !out.Commit())
    {
        lastError_ = StoreError::WriteFailed;
        return 0;
    }
    fileHeader_ = header;
    tasks_.dirty = false;
    return picturesOpen_ && !pictures_->Flush() ? 0 : 1;
}

int ProjectRecords::WritePassword(std::string_view text, const Md5Digest& digest)
{
    // The file's records may differ from those in memory, which are not saved here: only the flag and
    // the digest of the file as it stands change.
    std::string bytes = ReadWholeFile(filePath_).value_or(std::string());
    ProjectFileHeader onDisk;
    if (ProjectFileHeader::Decode(bytes, onDisk) != StoreError::None)
    {
        lastError_ = StoreError::WriteFailed;
        return 0;
    }
    const std::size_t flag = ProjectFileHeader::kPasswordFlagOffset;
    ProjectFileHeader written = fileHeader_;
    if (text.empty())
    {
        bytes[flag] = '0';
        written.passwordFlag = '0';
    }
    else
    {
        bytes[flag] = '1';
        bytes.replace(flag + 1, digest.size(), reinterpret_cast<const char*>(digest.data()), digest.size());
        written.passwordFlag = '1';
        std::copy(digest.begin(), digest.end(), written.passwordArea.begin());
    }
    if (!WriteFileDurably(filePath_, bytes, kProjectFileMode, faults_))
    {
        lastError_ = StoreError::WriteFailed;
        return 0;
    }
    fileHeader_ = written;
    return 1;
}

void ProjectRecords::CloseProjectFiles()
{
    if (picturesOpen_)
        pictures_->Close();
    picturesOpen_ = false;
    keepBackupAtSave_ = false;
    filePath_.clear();
}

} // namespace fotorake
