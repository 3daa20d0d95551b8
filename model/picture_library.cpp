/*
 * Keeps the picture database file, its thumbnail store and the look hashes behind one mutex: the
 * public methods take lock_ and call the ...Locked helpers, which expect it held. Opening reads
 * the fixed-size records in batches into pictures_, and each record remembers its byte offset so
 * that later changes are written back in place. New records go after the last whole record.
 * Thumbnails are encoded as JPEG into the thumbnail store, and the record keeps their offset.
 * CloseLocked saves changed look hashes before it closes the files.
 */
#include "model/picture_library.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>

#include "model/picture_folder.h"
#include "model/system_options.h"
#include "picture/format_decoders.h"
#include "picture/jpeg_encoder.h"
#include "picture/perceptual_hash.h"
#include "platform/read_only_mount.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// Records are read in batches of this many, so that opening a large database needs little more memory
// than the list itself.
constexpr std::size_t kRecordsPerRead = 2048;

} // namespace

PictureLibrary::PictureLibrary(WriteFaults* faults) : faults_(faults) {}

// The magic, then the last id, the record size and the header size as 32-bit numbers in the
// machine's byte order; OpenLocked checks the last two.
std::string PictureLibrary::Header(std::uint32_t lastId)
{
    std::string header(kMagic);
    const std::uint32_t numbers[] = {lastId, kRecordSize, kHeaderSize};
    header.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    return header;
}

PictureLibrary::~PictureLibrary()
{
    // Saves changed look hashes and closes both files.
    CloseLocked();
}

void PictureLibrary::UseOptions(const SystemOptions& options)
{
    saveThumbnails_ = options.saveThumb != 0;
    thumbWidth_ = static_cast<int>(options.thumbWidth - 10);
    thumbHeight_ = static_cast<int>(options.thumbHeight - 10);
}

std::filesystem::path PictureLibrary::Folder() const
{
    // The database file's parent, so it is empty until a path has been given.
    return path_.parent_path();
}

std::filesystem::path PictureLibrary::PictureFolder() const
{
    const std::lock_guard guard(lock_);
    return Folder();
}

void PictureLibrary::CloseLocked()
{
    // A failure costs only time: the hashes are made again from the thumbnails when next needed.
    static_cast<void>(SaveLookHashesLocked());
    database_.Close();
    thumbnails_.Close();
    // Marked absent so that thumbnail calls after a close find nothing.
    hasThumbnails_ = false;
}

void PictureLibrary::StartOverLocked(const std::filesystem::path& path)
{
    path_ = path;
    lastId_ = 0;
    loadedCount_ = 0;
    lastError_ = StoreError::None;
    // CloseLocked runs before pictures_ is cleared and before UseFolder, so the outgoing hashes
    // are pruned against the old pictures and saved to the old folder.
    CloseLocked();
    pictures_.Clear();
    searchResults_.Clear();
    lookHashes_.UseFolder(Folder());
}

int PictureLibrary::CreatePictureBase(const std::filesystem::path& path)
{
    const std::lock_guard guard(lock_);
    return CreateLocked(path);
}

int PictureLibrary::CreateLocked(const std::filesystem::path& path)
{
    StartOverLocked(path);
    const std::string header = Header(0);
    // A new file gets a header with last id 0 and is synced before use; if that fails, the
    // database is closed again.
    if (!database_.Open(path, RandomAccessFile::Mode::CreateEmpty) ||
        !database_.WriteAt(0, header.data(), header.size()) || !database_.Sync())
    {
        lastError_ = StoreError::OpenFailed;
        database_.Close();
        return 0;
    }
    // Without a thumbnail store the database still works; thumbnails are then made from the pictures.
    hasThumbnails_ = thumbnails_.Create(Folder() / kThumbnailStoreFile);
    return 1;
}

int PictureLibrary::OpenPictureBase(const std::filesystem::path& path)
{
    const std::lock_guard guard(lock_);
    return OpenLocked(path);
}

int PictureLibrary::OpenLocked(const std::filesystem::path& path)
{
    StartOverLocked(path);
    // Runs before the database is opened, so the open sees the folder as recovery left it.
    RecoverInterruptedMaintenance(Folder());
    // Every failure leaves the library closed and empty, with lastError_ telling why; the caller
    // gets 0.
    auto fail = [this](StoreError error)
    {
        lastError_ = error;
        lastId_ = 0;
        loadedCount_ = 0;
        pictures_.Clear();
        CloseLocked();
        return 0;
    };
    // On a read-only file system the library can still be browsed.
    if (!database_.Open(path, RandomAccessFile::Mode::ReadWrite) &&
        !(OnReadOnlyFileSystem(path) && database_.Open(path, RandomAccessFile::Mode::ReadOnly)))
        return fail(StoreError::OpenFailed);
    char header[kHeaderSize];
    const auto got = database_.ReadAt(0, header, sizeof header);
    // A file shorter than the magic, or one that starts with other bytes, is not a picture
    // database.
    if (!got || *got < kMagic.size() || std::string_view(header, kMagic.size()) != kMagic)
        return fail(StoreError::BadMagic);
    std::uint32_t numbers[3] = {0, 0, 0};
    // Copies only bytes that were read, so after a short read the remaining numbers stay zero
    // instead of coming from beyond the data.
    std::memcpy(numbers, header + kMagic.size(), std::min<std::size_t>(sizeof numbers, *got - kMagic.size()));
    if (*got < kHeaderSize || numbers[1] != kRecordSize || numbers[2] != kHeaderSize)
        return fail(StoreError::BadHeaderSizes);
    lastId_ = numbers[0];

    const auto size = database_.Size();
    if (!size)
        return fail(StoreError::OpenFailed);
    // Record offsets are signed 32-bit numbers: a larger file cannot have come from this program.
    if (*size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return fail(StoreError::OpenFailed);
    try
    {
        std::vector<PictureFileRecord> batch(kRecordsPerRead);
        std::vector<PictureRecord> pictures;
        std::uint64_t offset = kHeaderSize;
        for (;;)
        {
            // Each read asks for a full batch; a record's offset is its position in the file, kept
            // so the record can be written back there.
            const auto read = database_.ReadAt(offset, batch.data(), batch.size() * kRecordSize);
            if (!read)
                return fail(StoreError::OpenFailed);
            // A tail shorter than a record is ignored.
            const std::size_t whole = *read / kRecordSize;
            pictures.clear();
            for (std::size_t i = 0; i < whole; ++i)
                pictures.push_back(FromFileRecord(batch[i], static_cast<std::int32_t>(offset + i * kRecordSize)));
            pictures_.Append(pictures);
            offset += whole * kRecordSize;
            // A short batch means the end of the file. A full one may have more behind it, so 5000
            // records take reads of 2048, 2048 and 904.
            if (whole < batch.size())
                break;
        }
    }
    catch (const std::bad_alloc&)
    {
        return fail(StoreError::OutOfMemory);
    }
    // The count as opened; pictures_ grows as pictures are added.
    loadedCount_ = pictures_.Size();
    // A missing thumbnail store does not fail the open; thumbnail calls then return nothing.
    hasThumbnails_ = thumbnails_.Open(Folder() / kThumbnailStoreFile);
    return 1;
}

void PictureLibrary::ClosePictureBase()
{
    const std::lock_guard guard(lock_);
    CloseLocked();
}

int PictureLibrary::FlushPictureBase()
{
    const std::lock_guard guard(lock_);
    if (!database_.IsOpen() || !database_.Sync())
        return 0;
    if (hasThumbnails_)
        static_cast<void>(thumbnails_.Sync()); // only the database's failure counts
    static_cast<void>(SaveLookHashesLocked());
    return 1;
}

std::int32_t PictureLibrary::AppendThumbnailLocked(const BgraBitmap& thumbnail)
{
    std::vector<std::uint8_t> stream;
    // A thumbnail whose JPEG needs more than 10,240 bytes is not stored.
    if (!EncodeJpeg(thumbnail, stream))
        return 0;
    // The block's offset in the thumbnail store. Throughout this class, 0 means no stored
    // thumbnail, as for the refused encoding above.
    return thumbnails_.Append(stream);
}

std::optional<PictureRecord> PictureLibrary::AddPicture(PictureFileRecord record, const BgraBitmap* thumbnail)
{
    const std::lock_guard guard(lock_);
    // Any offset the caller passed is dropped: only a thumbnail stored here is referenced.
    record.thumbOffset = 0;
    if (thumbnail != nullptr && hasThumbnails_ && saveThumbnails_)
        record.thumbOffset = AppendThumbnailLocked(*thumbnail);
    // The id, download time and state are set here, not by the caller.
    record.id = lastId_ + 1;
    record.downloadTime = static_cast<std::int32_t>(std::time(nullptr));
    record.state = kPictureNormal;
    if (!database_.IsOpen())
    {
        lastError_ = StoreError::OpenFailed;
        return std::nullopt;
    }
    const auto end = database_.Size();
    // A partial record left at the end by an earlier failed write is overwritten, so that every record
    // stays at 19 + 436 * n.
    const std::uint64_t position = end && *end >= kHeaderSize ? *end - (*end - kHeaderSize) % kRecordSize : 0;
    // For a file of 19 + 2 * 436 + 100 = 991 bytes, (991 - 19) % 436 = 100, so the record goes to
    // 891, over the partial tail.
    const std::uint32_t newLastId = lastId_ + 1;
    // The header's last id is written before the record, so a record on disk never has an id above
    // the header's. A position whose record would pass the signed 32-bit range is refused, as on
    // open.
    if (position < kHeaderSize ||
        position + kRecordSize > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
        !database_.WriteAt(7, &newLastId, sizeof newLastId))
    {
        lastError_ = StoreError::WriteFailed;
        return std::nullopt;
    }
    if (!database_.WriteAt(position, &record, sizeof record))
    {
        lastError_ = StoreError::WriteFailed;
        static_cast<void>(database_.WriteAt(7, &lastId_, sizeof lastId_)); // the id was not used
        return std::nullopt;
    }
    // The last id held in memory moves on only after both writes have succeeded.
    lastId_ = newLastId;
    try
    {
        // The look hash comes from the thumbnail given, whether or not it was stored.
        const PictureRecord picture = FromFileRecord(record, static_cast<std::int32_t>(position));
        pictures_.Append(picture);
        if (thumbnail != nullptr)
            lookHashes_.Record(picture.id, FieldText(picture.savedName), *thumbnail);
        return picture;
    }
    catch (const std::bad_alloc&)
    {
        // The record is stored and comes back at the next open.
        lastError_ = StoreError::OutOfMemory;
        return std::nullopt;
    }
}

int PictureLibrary::UpdatePicture(PictureRecord& picture, const BgraBitmap* thumbnail)
{
    const std::lock_guard guard(lock_);
    if (thumbnail != nullptr && hasThumbnails_ && saveThumbnails_)
    {
        // The old block stays in the file, unreferenced, until the thumbnails are optimised.
        if (const std::int32_t offset = AppendThumbnailLocked(*thumbnail); offset != 0)
            picture.thumbOffset = offset;
    }
    // A picture with recordOffset at most 10 is refused below, and its hash is not recorded
    // either.
    if (thumbnail != nullptr && picture.recordOffset > 10)
        lookHashes_.Record(picture.id, FieldText(picture.savedName), *thumbnail);
    if (picture.recordOffset <= 10)
        return 0;
    if (!pictures_.Update(picture))
        return 0;
    searchResults_.Update(picture);
    libraryChanged_ = true;

    const PictureFileRecord record = ToFileRecord(picture);
    if (!database_.IsOpen() ||
        !database_.WriteAt(static_cast<std::uint64_t>(picture.recordOffset), &record, sizeof record))
    {
        lastError_ = StoreError::WriteFailed;
        return 0;
    }
    return 1;
}

int PictureLibrary::StoreThumbnail(std::uint32_t pictureId, std::string_view savedName, const BgraBitmap& thumbnail)
{
    const std::lock_guard guard(lock_);
    if (!hasThumbnails_ || !saveThumbnails_ || !database_.IsOpen())
        return 0;
    auto picture = pictures_.FindById(pictureId);
    // The name guards against a loader that outlived its project: an id alone may name another picture.
    if (!picture || FieldText(picture->savedName) != savedName || picture->recordOffset <= 10)
        return 0;
    // The thumbnail is appended only once the picture is found and matches, so a stale request
    // adds nothing to the store.
    const std::int32_t offset = AppendThumbnailLocked(thumbnail);
    if (offset == 0)
        return 0;
    picture->thumbOffset = offset;
    if (!pictures_.Update(*picture))
        return 0;
    // Hashed only once the new thumbnail is referenced by the picture held in memory.
    lookHashes_.Record(pictureId, savedName, thumbnail);
    searchResults_.Update(*picture);
    const PictureFileRecord record = ToFileRecord(*picture);
    if (!database_.WriteAt(static_cast<std::uint64_t>(picture->recordOffset), &record, sizeof record))
    {
        lastError_ = StoreError::WriteFailed;
        return 0;
    }
    return 1;
}

std::optional<ThumbnailBitmap> PictureLibrary::LoadThumbnail(const PictureRecord& picture)
{
    const std::lock_guard guard(lock_);
    // Any failure to read or decode the block yields nullopt.
    auto bitmap = DecodeThumbnailLocked(picture.thumbOffset);
    if (!bitmap)
        return std::nullopt;
    ThumbnailBitmap thumb;
    thumb.bitmap = std::move(*bitmap);
    // The full width and height come from the record, not from the decoded bitmap.
    thumb.fullWidth = picture.width;
    thumb.fullHeight = picture.height;
    thumb.pictureFile = picture.savedName;
    thumb.displayName = picture.fileName;
    return thumb;
}

std::optional<BgraBitmap> PictureLibrary::DecodeThumbnailLocked(std::int32_t thumbOffset) const
{
    std::vector<std::uint8_t> stream;
    if (!hasThumbnails_ || !thumbnails_.ReadBlock(thumbOffset, stream))
        return std::nullopt;
    // The store holds JPEG streams of our own encoding, read by the fuzzed path, in this process.
    DecodedPicture decoded;
    // Running out of memory while decoding counts as no thumbnail; it does not set lastError_.
    try
    {
        if (DecodeJpeg(stream, {}, decoded) != DecodeResult::Ok)
            return std::nullopt;
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
    return std::move(decoded.bitmap);
}

std::optional<std::uint64_t> PictureLibrary::KeptLookHash(const PictureRecord& picture) const
{
    const std::lock_guard guard(lock_);
    // Only the cached hash; unlike LookHash, this never decodes a thumbnail.
    return lookHashes_.Find(picture.id, FieldText(picture.savedName));
}

std::optional<std::uint64_t> PictureLibrary::LookHash(const PictureRecord& picture)
{
    const std::lock_guard guard(lock_);
    const std::string_view savedName = FieldText(picture.savedName);
    // The cache is tried first. A miss costs one thumbnail decode, and its result is cached for
    // later calls and the next save.
    if (const auto known = lookHashes_.Find(picture.id, savedName))
        return known;
    const auto bitmap = DecodeThumbnailLocked(picture.thumbOffset);
    if (!bitmap)
        return std::nullopt;
    const std::uint64_t hash = PerceptualHash(*bitmap);
    lookHashes_.Put(picture.id, savedName, hash);
    return hash;
}

int PictureLibrary::SaveLookHashes()
{
    const std::lock_guard guard(lock_);
    return SaveLookHashesLocked() ? 1 : 0;
}

bool PictureLibrary::SaveLookHashesLocked()
{
    // Drops the hashes of pictures no longer in the list, of pictures marked removed, and of ids
    // whose stored name has changed.
    return lookHashes_.Save(
        [this](std::uint32_t id, std::string_view savedName)
        {
            const auto picture = pictures_.FindById(id);
            return picture && picture->state != kPictureRemoved && FieldText(picture->savedName) == savedName;
        });
}

std::vector<PictureRecord> PictureLibrary::Pictures() const
{
    return pictures_.Records();
}

std::size_t PictureLibrary::PictureCount() const
{
    return pictures_.Size();
}

std::uint32_t PictureLibrary::LastId() const
{
    return Guarded(lastId_);
}

StoreError PictureLibrary::LastError() const
{
    return Guarded(lastError_);
}

std::size_t PictureLibrary::LoadedCount() const
{
    return Guarded(loadedCount_);
}

bool PictureLibrary::HasThumbnailStore() const
{
    return Guarded(hasThumbnails_);
}

std::string PictureLibrary::MaintenanceMessage() const
{
    return Guarded(maintenanceMessage_);
}

bool PictureLibrary::NameInUse(std::string_view storedName) const
{
    return pictures_.NameInUse(storedName);
}

bool PictureLibrary::Create(const std::filesystem::path& pictureFolder)
{
    return CreatePictureBase(pictureFolder / kPictureDatabaseFile) == 1;
}

bool PictureLibrary::OpenOrCreate(const std::filesystem::path& pictureFolder)
{
    const std::lock_guard guard(lock_);
    const auto path = pictureFolder / kPictureDatabaseFile;
    // Recovery runs against the folder before deciding whether the database exists.
    RecoverInterruptedMaintenance(pictureFolder);
    std::error_code error;
    // Only a database that does not exist is made anew; one that cannot be read is left as it is.
    if (!std::filesystem::exists(path, error) && !error)
        return CreateLocked(path) == 1;
    // Also reached when exists failed; OpenLocked then reports the failure through lastError_.
    return OpenLocked(path) == 1;
}

bool PictureLibrary::Flush()
{
    return FlushPictureBase() == 1;
}

void PictureLibrary::Close()
{
    ClosePictureBase();
}

} // namespace fotorake
