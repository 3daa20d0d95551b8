/*
 * Keeps the stored-address digests of one project. Load fills the sorted earlier set from the
 * file, and workers add this run's addresses under the lock through PictureStored and
 * DuplicateFound. Save merges the additions into the earlier set and writes it back. A duplicate
 * of a picture not yet stored waits in a map keyed by the stored name's prefix until PictureStored
 * for that name moves it into the additions.
 */
#include "engine/harvested_addresses.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "engine/harvested_address_file.h"
#include "model/stored_name_index.h"
#include "platform/user_text.h"

namespace fotorake
{

namespace
{
std::string NameKey(std::string_view storedName)
{
    // substr clamps, so a name shorter than the key length is its own key.
    return std::string(storedName.substr(0, kStoredNameKeyLength));
}
} // namespace

std::string HarvestedAddresses::Load(const std::filesystem::path& pictureFolder)
{
    {
        std::lock_guard lock(lock_);
        added_.clear();
        waiting_.clear();
    }
    const std::filesystem::path file = pictureFolder / kHarvestedAddressFile;
    HarvestedAddressRead read = ReadHarvestedAddressFile(file);
    // A damaged read carries no digests, so earlier_ is then empty.
    earlier_ = std::move(read.digests);
    if (read.status != HarvestedAddressRead::Status::Damaged)
        return {};
    std::error_code error;
    // On POSIX the rename replaces an earlier set-aside file of that name.
    std::filesystem::rename(file, pictureFolder / kHarvestedAddressDamaged, error);
    if (error)
        return UserText(user_text::kHarvestedDamagedNotKept, {file.string(), read.problem, error.message()});
    return UserText(user_text::kHarvestedDamagedKept, {file.string(), read.problem, kHarvestedAddressDamaged});
}

bool HarvestedAddresses::StoredEarlier(const Md5Digest& digest) const
{
    return std::binary_search(earlier_.begin(), earlier_.end(), digest);
}

void HarvestedAddresses::PictureStored(const Md5Digest& digest, std::string_view storedName)
{
    std::lock_guard lock(lock_);
    // Short of memory the address is left out: a later update run fetches it once more, and no more.
    try
    {
        added_.push_back(digest);
        const auto [first, last] = waiting_.equal_range(NameKey(storedName));
        for (auto waiting = first; waiting != last; ++waiting)
            added_.push_back(waiting->second);
        waiting_.erase(first, last);
    }
    catch (const std::bad_alloc&)
    {
    }
}

void HarvestedAddresses::DuplicateFound(const Md5Digest& digest, std::string_view storedName,
                                        const std::function<bool()>& recordedNow)
{
    std::lock_guard lock(lock_);
    try
    {
        // Asked under lock_, the lock PictureStored takes too, so a store of that picture either
        // comes first and is seen here, or comes after and finds this digest waiting.
        if (recordedNow())
            added_.push_back(digest);
        else
            waiting_.emplace(NameKey(storedName), digest);
    }
    catch (const std::bad_alloc&)
    {
    }
}

bool HarvestedAddresses::Save(const std::filesystem::path& pictureFolder, std::error_code& error, WriteFaults* faults)
{
    std::lock_guard lock(lock_);
    try
    {
        // Only this run's few are sorted; the earlier ones are merged in, already in order.
        std::sort(added_.begin(), added_.end());
        std::vector<Md5Digest> all;
        all.reserve(earlier_.size() + added_.size());
        std::set_union(earlier_.begin(), earlier_.end(), added_.begin(), added_.end(), std::back_inserter(all));
        // set_union keeps repeats that lie within added_: earlier {A, C} and added {C, B, B} give
        // {A, B, B, C}, and unique leaves {A, B, C}.
        all.erase(std::unique(all.begin(), all.end()), all.end());
        earlier_ = std::move(all);
    }
    catch (const std::bad_alloc&)
    {
        error = std::make_error_code(std::errc::not_enough_memory);
        return false;
    }
    added_.clear();
    // A duplicate whose picture no transfer stored in the end is no stored address.
    waiting_.clear();
    return WriteHarvestedAddressFile(pictureFolder / kHarvestedAddressFile, earlier_, faults, error);
}

} // namespace fotorake
