// The three maintenance commands of the picture database. Each writes a new "FotoInfo.dat" and
// "Thumbnail.dat" beside the old ones and replaces them only when everything was written.
//
// The pair is replaced in an order that a crash cannot leave half done unnoticed: both new files are
// first made durable as "Thumbnail.tmp" and "FotoInfo.tmp", then "Thumbnail.tmp" is renamed over
// "Thumbnail.dat" and last "FotoInfo.tmp" over "FotoInfo.dat". A "FotoInfo.tmp" without a
// "Thumbnail.tmp" therefore means the first rename happened, and opening finishes the second; both
// present means nothing was replaced yet, and both are dropped.
#include <cstring>
#include <limits>
#include <set>
#include <sys/stat.h>

#include "model/folder_audit.h"
#include "model/incoming_pictures.h"
#include "model/picture_folder.h"
#include "model/picture_library.h"
#include "picture/jpeg_encoder.h"
#include "picture/thumbnailer.h"
#include "platform/durable_file.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "platform/user_text.h"

namespace fotorake
{

struct PictureLibrary::Staged
{
    DurableFile database;
    DurableFile thumbnails;
    std::uint64_t thumbnailsEnd = ThumbnailStore::kHeaderSize;

    // Appends one block to the new thumbnail file: its offset, 0 when it could not be placed (offsets
    // are signed 32-bit), nullopt when writing failed.
    std::optional<std::int32_t> AppendBlock(std::span<const std::uint8_t> stream)
    {
        if (thumbnailsEnd + 4 + stream.size() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return 0;
        std::vector<std::uint8_t> block(4 + stream.size());
        const auto length = static_cast<std::uint32_t>(stream.size());
        std::memcpy(block.data(), &length, 4);
        std::memcpy(block.data() + 4, stream.data(), stream.size());
        if (!thumbnails.Write(block.data(), block.size()))
            return std::nullopt;
        const auto offset = static_cast<std::int32_t>(thumbnailsEnd);
        thumbnailsEnd += block.size();
        return offset;
    }
};

namespace
{

bool IsLeftoverOfDurableWrite(const std::string& name)
{
    for (std::string_view target : {kPictureDatabaseTemporary, kThumbnailStoreTemporary, kPictureDatabaseBackup})
    {
        if (name.starts_with(std::string(target) + ".tmp-"))
            return true;
    }
    return false;
}

std::optional<std::int64_t> ModificationTime(const std::filesystem::path& file)
{
    struct stat status
    {
    };
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}
} // namespace

void PictureLibrary::RecoverInterruptedMaintenance(const std::filesystem::path& folder)
{
    std::error_code error;
    const auto databaseTemporary = folder / kPictureDatabaseTemporary;
    const auto thumbnailTemporary = folder / kThumbnailStoreTemporary;
    const auto database = folder / kPictureDatabaseFile;
    if (std::filesystem::exists(databaseTemporary, error) && !std::filesystem::exists(thumbnailTemporary, error))
    {
        // Only a file staged after the database last changed completes a replacement; an older one is a
        // leftover that must not undo later pictures.
        const auto staged = ModificationTime(databaseTemporary);
        const auto current = ModificationTime(database);
        if (staged && (!current || *staged >= *current) && RenameDurably(databaseTemporary, database))
            return;
    }
    std::filesystem::remove(databaseTemporary, error);
    std::filesystem::remove(thumbnailTemporary, error);
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (IsLeftoverOfDurableWrite(entry.path().filename().string()))
            std::filesystem::remove(entry.path(), error);
    }
}

bool PictureLibrary::ReplaceFiles(Staged& staged, bool keepBackup)
{
    const auto folder = Folder();
    const auto databaseTemporary = folder / kPictureDatabaseTemporary;
    const auto thumbnailTemporary = folder / kThumbnailStoreTemporary;
    std::error_code error;
    auto dropStaged = [&]
    {
        std::filesystem::remove(databaseTemporary, error);
        std::filesystem::remove(thumbnailTemporary, error);
        return false;
    };
    // The thumbnails are staged first: a "FotoInfo.tmp" alone must only ever mean "half replaced".
    if (!staged.thumbnails.Commit())
        return dropStaged();
    if (!staged.database.Commit())
        return dropStaged();
    if (keepBackup)
    {
        DurableFile backup(folder / kPictureDatabaseBackup, 0644, faults_);
        if (!backup.Open())
            return dropStaged();
        std::vector<char> chunk(1 << 20);
        for (std::uint64_t offset = 0;;)
        {
            const auto got = database_.ReadAt(offset, chunk.data(), chunk.size());
            if (!got)
                return dropStaged();
            if (*got == 0)
                break;
            if (!backup.Write(chunk.data(), *got))
                return dropStaged();
            offset += *got;
        }
        if (!backup.Commit())
            return dropStaged();
    }
    CloseLocked();
    if (!RenameDurably(thumbnailTemporary, folder / kThumbnailStoreFile))
        return dropStaged();
    // Should this rename fail, "FotoInfo.tmp" stays and the next open completes the replacement.
    return RenameDurably(databaseTemporary, path_);
}

PictureLibrary::MaintenanceResult PictureLibrary::Maintain(Maintenance kind, MaintenanceProgress& progress)
{
    const std::lock_guard guard(lock_);
    if (!database_.IsOpen())
        return kMaintenanceFailed;
    const auto folder = Folder();
    // Optimizing also mends what the folder and the records disagree on: files without a record are
    // entered, records whose file is gone are dropped.
    std::vector<PictureFileRecord> unrecorded;
    if (kind == Maintenance::OptimizeProjectData)
    {
        SettleIncomingPictures(folder, *this);
        std::set<std::string, std::less<>> recorded;
        for (const PictureRecord& picture : pictures_.Records())
            recorded.insert(std::string(FieldText(picture.savedName)));
        for (const std::string& name : UnrecordedStoredNames(folder, recorded))
        {
            if (auto record = RecordOfUnrecordedFile(folder, name))
            {
                record->id = lastId_ + static_cast<std::uint32_t>(unrecorded.size()) + 1;
                unrecorded.push_back(*record);
            }
        }
    }
    const std::uint32_t lastId = lastId_ + static_cast<std::uint32_t>(unrecorded.size());
    Staged staged{DurableFile(folder / kPictureDatabaseTemporary, 0644, faults_),
                  DurableFile(folder / kThumbnailStoreTemporary, 0644, faults_)};
    if (!staged.thumbnails.Open() || !staged.database.Open() || !staged.database.Write(Header(lastId)) ||
        !staged.thumbnails.Write(ThumbnailStore::Header()))
        return kMaintenanceFailed;

    Thumbnailer maker;
    maker.maxWidth = thumbWidth_;
    maker.maxHeight = thumbHeight_;
    std::vector<std::uint8_t> stream;
    std::vector<std::filesystem::path> filesToDelete;
    long count = 0;
    long missing = 0;
    const std::size_t total = pictures_.Size();
    progress.Begin("Maintenancing database...", static_cast<std::int64_t>(total + unrecorded.size()));
    // Positions, not iterators, and a copy of each record: the list has its own lock, under which the views
    // may still read or sort it meanwhile.
    for (std::size_t i = 0; i < total; ++i)
    {
        if (progress.IsCancelled())
            return kMaintenanceCancelled; // the staged files go with `staged`
        const std::optional<PictureRecord> listed = pictures_.At(i);
        if (!listed)
            break;
        PictureRecord picture = *listed;
        const bool removed = picture.state == kPictureRemoved;
        if (kind == Maintenance::OptimizeProjectData && !removed && StoredFileMissing(folder, picture.savedName))
        {
            ++missing;
            progress.ItemDone(MaintenanceProgress::Item::Removed);
            progress.Advance(static_cast<std::int64_t>(i + 1));
            continue;
        }
        if (kind == Maintenance::OptimizeProjectData && removed)
        {
            // The record is dropped; its file goes once the new database is in place. A name that is
            // not a stored name is never turned into a path.
            if (const auto file = StoredNameToPath(folder, picture.savedName))
                filesToDelete.push_back(*file);
            progress.ItemDone(MaintenanceProgress::Item::Removed);
            progress.Advance(static_cast<std::int64_t>(i + 1));
            continue;
        }
        const std::int32_t oldOffset = picture.thumbOffset;
        picture.thumbOffset = 0;
        bool haveBlock = false;
        if (kind == Maintenance::RebuildThumbnails)
        {
            if (!removed)
            {
                const auto file = StoredNameToPath(folder, picture.savedName);
                const ThumbnailBitmap* thumb = file ? maker.MakeThumbnail(*file, picture.fileName) : nullptr;
                haveBlock = thumb != nullptr && EncodeJpeg(thumb->bitmap, stream);
            }
        }
        else if (!removed || kind == Maintenance::OptimizeProjectData)
            haveBlock = hasThumbnails_ && thumbnails_.ReadBlock(oldOffset, stream);
        if (haveBlock)
        {
            const auto offset = staged.AppendBlock(stream);
            if (!offset)
                return kMaintenanceFailed;
            picture.thumbOffset = *offset;
            if (*offset != 0 && kind != Maintenance::OptimizeProjectData)
                ++count;
        }
        const PictureFileRecord record = ToFileRecord(picture);
        if (!staged.database.Write(&record, sizeof record))
            return kMaintenanceFailed;
        if (kind == Maintenance::OptimizeProjectData)
            ++count;
        progress.ItemDone(removed ? MaintenanceProgress::Item::Removed : MaintenanceProgress::Item::Finished);
        progress.Advance(static_cast<std::int64_t>(i + 1));
    }

    for (std::size_t i = 0; i < unrecorded.size(); ++i)
    {
        if (progress.IsCancelled())
            return kMaintenanceCancelled;
        PictureFileRecord& record = unrecorded[i];
        const auto file = StoredNameToPath(folder, FieldText(record.savedName));
        const ThumbnailBitmap* thumb = file ? maker.MakeThumbnail(*file, FieldText(record.fileName)) : nullptr;
        if (thumb != nullptr && EncodeJpeg(thumb->bitmap, stream))
        {
            const auto offset = staged.AppendBlock(stream);
            if (!offset)
                return kMaintenanceFailed;
            record.thumbOffset = *offset;
        }
        if (!staged.database.Write(&record, sizeof record))
            return kMaintenanceFailed;
        ++count;
        progress.ItemDone(MaintenanceProgress::Item::Finished);
        progress.Advance(static_cast<std::int64_t>(total + i + 1));
    }

    const bool replaced = ReplaceFiles(staged, kind == Maintenance::OptimizeProjectData);
    // Open again either way: the new offsets take effect, or the old files are back in use.
    const std::filesystem::path path = path_;
    const bool reopened = OpenLocked(path) == 1;
    if (!replaced || !reopened)
        return kMaintenanceFailed;
    for (const auto& file : filesToDelete)
    {
        std::error_code error;
        std::filesystem::remove(file, error);
    }
    switch (kind)
    {
    case Maintenance::OptimizeProjectData:
        if (!unrecorded.empty() || missing > 0)
            maintenanceMessage_ =
                UserText(user_text::kPicturesSavedAndMended,
                         {std::to_string(count), std::to_string(unrecorded.size()), std::to_string(missing)});
        else
            maintenanceMessage_ = UserText(user_text::kPicturesSaved, {std::to_string(count)});
        break;
    case Maintenance::RebuildThumbnails:
        maintenanceMessage_ = UserText(user_text::kThumbnailsRebuilt, {std::to_string(count)});
        break;
    case Maintenance::OptimizeThumbnails:
        maintenanceMessage_ = UserText(user_text::kThumbnailsSaved, {std::to_string(count)});
        break;
    }
    return kMaintenanceDone;
}

PictureLibrary::MaintenanceResult PictureLibrary::OptimizeProjectData(MaintenanceProgress& progress)
{
    return Maintain(Maintenance::OptimizeProjectData, progress);
}

PictureLibrary::MaintenanceResult PictureLibrary::RebuildThumbnails(MaintenanceProgress& progress)
{
    return Maintain(Maintenance::RebuildThumbnails, progress);
}

PictureLibrary::MaintenanceResult PictureLibrary::OptimizeThumbnails(MaintenanceProgress& progress)
{
    return Maintain(Maintenance::OptimizeThumbnails, progress);
}

} // namespace fotorake
