#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/maintenance_progress.h"
#include "model/picture_hashes.h"
#include "model/picture_record.h"
#include "model/picture_record_list.h"
#include "model/picture_recorder.h"
#include "model/project_picture_database.h"
#include "model/random_access_file.h"
#include "model/store_error.h"
#include "model/stored_name_index.h"
#include "model/thumbnail_store.h"
#include "picture/bgra_bitmap.h"
#include "picture/thumbnail_bitmap.h"

namespace fotorake
{

class SystemOptions;
class WriteFaults;

// The open project's picture database "FotoInfo.dat" and thumbnail store "Thumbnail.dat", with the list
// of every picture record. One lock serialises every operation, because they share the two open files;
// callers that keep their own picture lists take it outside their own lock, never inside.
class PictureLibrary final : public ProjectPictureDatabase, public StoredNameIndex, public PictureRecorder
{
public:
    static constexpr std::string_view kMagic = "FRD0110";
    static constexpr std::uint32_t kRecordSize = 436;
    static constexpr std::uint32_t kHeaderSize = 19;
    // The 19 header bytes: magic, lastId, record size, offset of the first record.
    [[nodiscard]] static std::string Header(std::uint32_t lastId);

    // Maintenance results.
    enum MaintenanceResult : int
    {
        kMaintenanceFailed = 0,
        kMaintenanceDone = 1,
        kMaintenanceCancelled = 2,
    };

    // faults: test seam for the files that maintenance writes.
    explicit PictureLibrary(WriteFaults* faults = nullptr);
    ~PictureLibrary() override;
    PictureLibrary(const PictureLibrary&) = delete;
    PictureLibrary& operator=(const PictureLibrary&) = delete;

    // "SAVETHUMB" and the thumbnail size (cell size less 10 pixels) from the system options.
    void UseOptions(const SystemOptions& options);

    // New, empty files at path (the "FotoInfo.dat" path) and its folder's "Thumbnail.dat". 1 or 0.
    [[nodiscard]] int CreatePictureBase(const std::filesystem::path& path);
    // Reads "FotoInfo.dat" into the picture list and opens "Thumbnail.dat". 1, or 0 with LastError set;
    // the files are left as they are.
    [[nodiscard]] int OpenPictureBase(const std::filesystem::path& path);
    void ClosePictureBase();
    // Makes both files reach the disk; only the database file's failure counts. 1 or 0.
    [[nodiscard]] int FlushPictureBase();

    // Appends a downloaded picture (on a run's worker, or on the user-interface thread), with its thumbnail
    // when one was made: the record as stored in the list, or nullopt with LastError set.
    [[nodiscard]] std::optional<PictureRecord> AddPicture(PictureFileRecord record,
                                                          const BgraBitmap* thumbnail) override;
    // Writes the picture's record back in place; with a thumbnail, stores it as a new block first and
    // sets the picture's thumbOffset to it. 1 or 0.
    [[nodiscard]] int UpdatePicture(PictureRecord& picture, const BgraBitmap* thumbnail);
    // Stores a thumbnail made for a picture the views show (by the thumbnail loader, on its own thread) and
    // points the picture's current record at it. Only the thumbnail changes: a check or a note set in the
    // meantime is kept, and the views are not told to reload. 1, or 0 when the picture (by id and stored
    // name) is gone or "Store thumbnails" is off.
    [[nodiscard]] int StoreThumbnail(std::uint32_t pictureId, std::string_view savedName, const BgraBitmap& thumbnail);
    // The picture's stored thumbnail, or nullopt when it has none or it cannot be read.
    [[nodiscard]] std::optional<ThumbnailBitmap> LoadThumbnail(const PictureRecord& picture);
    // The picture's look hash: kept since its thumbnail was made, else made now from its stored thumbnail.
    // Nullopt when it has no readable thumbnail.
    [[nodiscard]] std::optional<std::uint64_t> LookHash(const PictureRecord& picture);
    // The look hash only when it is kept; nothing is decoded.
    [[nodiscard]] std::optional<std::uint64_t> KeptLookHash(const PictureRecord& picture) const;
    // Writes the look hashes made since they were read; they are also written by Flush and Close. 1 or 0.
    [[nodiscard]] int SaveLookHashes();

    // "Optimize project data": drops removed records and deletes their files, copies only referenced
    // thumbnail blocks, keeps "FotoInfo.bak". "Rebuild thumbnails" and "Optimize thumbnails" as named.
    // Files are replaced only when everything was written; the database is open again afterwards.
    [[nodiscard]] MaintenanceResult OptimizeProjectData(MaintenanceProgress& progress);
    [[nodiscard]] MaintenanceResult RebuildThumbnails(MaintenanceProgress& progress);
    [[nodiscard]] MaintenanceResult OptimizeThumbnails(MaintenanceProgress& progress);
    // The message of the last maintenance that succeeded ("12 pictures and thumbnails saved.").
    [[nodiscard]] std::string MaintenanceMessage() const;

    // Texts shown when a maintenance command fails.
    static constexpr std::string_view kOptimizeProjectFailed =
        "Can't optimize project database,please check the file attribute and disk space.";
    static constexpr std::string_view kRebuildThumbnailsFailed =
        "Can't rebuild thumbnails database,please check the file attribute and disk space.";
    static constexpr std::string_view kOptimizeThumbnailsFailed =
        "Can't optimize thumbnails database,please check the file attribute and disk space.";

    // The project's picture list, in the order the Pictures view last gave it (file order until then), and
    // the result list of the last search. UpdatePicture keeps the record of both up to date.
    [[nodiscard]] PictureRecordList& PictureList() { return pictures_; }
    [[nodiscard]] const PictureRecordList& PictureList() const { return pictures_; }
    [[nodiscard]] PictureRecordList& SearchResults() { return searchResults_; }
    // A copy of the picture list, in its current order.
    [[nodiscard]] std::vector<PictureRecord> Pictures() const;
    [[nodiscard]] std::size_t PictureCount() const;
    [[nodiscard]] std::uint32_t LastId() const;
    [[nodiscard]] StoreError LastError() const;
    [[nodiscard]] std::size_t LoadedCount() const;
    [[nodiscard]] bool HasThumbnailStore() const;
    // Set by UpdatePicture; taken (and cleared) by the views, which then reload.
    [[nodiscard]] bool TakeLibraryChanged() { return libraryChanged_.exchange(false); }

    // StoredNameIndex: is a picture with the same first 22 characters of stored name recorded?
    [[nodiscard]] bool NameInUse(std::string_view storedName) const override;

    // ProjectPictureDatabase: the database of a project's picture folder.
    [[nodiscard]] bool Create(const std::filesystem::path& pictureFolder) override;
    [[nodiscard]] bool OpenOrCreate(const std::filesystem::path& pictureFolder) override;
    [[nodiscard]] bool Flush() override;
    void Close() override;

    // The folder of the open database, which also holds the files kept beside it.
    [[nodiscard]] std::filesystem::path PictureFolder() const;

private:
    struct Staged;

    void CloseLocked();
    // Forgets the open files and every record, ready to create or open the database at path.
    void StartOverLocked(const std::filesystem::path& path);
    [[nodiscard]] int CreateLocked(const std::filesystem::path& path);
    [[nodiscard]] int OpenLocked(const std::filesystem::path& path);
    [[nodiscard]] std::int32_t AppendThumbnailLocked(const BgraBitmap& thumbnail);
    [[nodiscard]] std::optional<BgraBitmap> DecodeThumbnailLocked(std::int32_t thumbOffset) const;
    [[nodiscard]] bool SaveLookHashesLocked();
    [[nodiscard]] std::filesystem::path Folder() const;
    // Finishes a replacement of the two files that a crash interrupted, or clears what it left behind.
    static void RecoverInterruptedMaintenance(const std::filesystem::path& folder);

    enum class Maintenance
    {
        OptimizeProjectData,
        RebuildThumbnails,
        OptimizeThumbnails,
    };
    [[nodiscard]] MaintenanceResult Maintain(Maintenance kind, MaintenanceProgress& progress);
    [[nodiscard]] bool ReplaceFiles(Staged& staged, bool keepBackup);
    // A copy of a field that other threads may be changing.
    template <typename T> [[nodiscard]] T Guarded(const T& field) const
    {
        const std::lock_guard guard(lock_);
        return field;
    }

    // Never taken twice on one thread: the locked work calls only the ...Locked helpers, and progress
    // callbacks run nothing of this class (the desktop program runs long operations off its GUI thread).
    mutable std::mutex lock_;
    WriteFaults* faults_;
    std::atomic<bool> saveThumbnails_ = true;
    std::atomic<int> thumbWidth_ = 90;
    std::atomic<int> thumbHeight_ = 80;

    std::filesystem::path path_;
    RandomAccessFile database_;
    ThumbnailStore thumbnails_;
    bool hasThumbnails_ = false;
    mutable PictureHashes lookHashes_; // read from its file when first asked for, even by a reader
    std::uint32_t lastId_ = 0;
    StoreError lastError_ = StoreError::None;
    std::size_t loadedCount_ = 0;
    PictureRecordList pictures_;
    PictureRecordList searchResults_;
    std::atomic<bool> libraryChanged_ = false;
    std::string maintenanceMessage_;
};

} // namespace fotorake
