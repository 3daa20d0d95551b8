/*
 * Ties a PictureHashStore to one folder. The hash file is read on the first Put or Find after
 * UseFolder and written only when a Put changed something. With an empty folder the hashes stay in
 * memory only.
 */
#include "model/picture_hashes.h"

#include "picture/perceptual_hash.h"

namespace fotorake
{

void PictureHashes::UseFolder(const std::filesystem::path& folder)
{
    folder_ = folder;
    store_.Clear();
    loaded_ = false;
    changed_ = false;
}

void PictureHashes::LoadOnce()
{
    if (loaded_)
        return;
    // Set before the attempt, so a missing or damaged file is not read again on every call.
    loaded_ = true;
    // A damaged file is as good as none: every hash it held is made again from its thumbnail.
    if (!folder_.empty())
        static_cast<void>(store_.Load(folder_ / PictureHashStore::kFileName));
}

void PictureHashes::Record(std::uint32_t id, std::string_view savedName, const BgraBitmap& thumbnail)
{
    Put(id, savedName, PerceptualHash(thumbnail));
}

void PictureHashes::Put(std::uint32_t id, std::string_view savedName, std::uint64_t hash)
{
    LoadOnce();
    store_.Put(id, savedName, hash);
    // Any Put marks the store changed, even when it puts the same hash again.
    changed_ = true;
}

std::optional<std::uint64_t> PictureHashes::Find(std::uint32_t id, std::string_view savedName)
{
    LoadOnce();
    return store_.Find(id, savedName);
}

bool PictureHashes::Save(const std::function<bool(std::uint32_t, std::string_view)>& keep)
{
    // With nothing changed or no folder there is nothing to write, and that counts as success.
    if (!changed_ || folder_.empty())
        return true;
    store_.Prune(keep);
    if (!store_.Save(folder_ / PictureHashStore::kFileName))
        return false;
    // Cleared only after a successful write, so the next Save retries a failed one.
    changed_ = false;
    return true;
}

} // namespace fotorake
