#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/md5.h"

namespace fotorake
{

class WriteFaults;

// The picture addresses whose pictures the project holds, as link digests, kept in the picture folder's
// kHarvestedAddressFile. Those of earlier runs are read when a run starts and do not change while it
// goes on, so an update run asks about them without a lock; what the run adds is written out with them
// when it ends, however it ends. An address whose picture was refused as a duplicate counts too: its
// picture is in the library under another address. That is how a project made before the file existed
// learns its addresses: its first run finds every picture a duplicate and records the address.
class HarvestedAddresses
{
public:
    // Front end's thread, no run active: holds what the folder's file holds, nothing when there is none.
    // A damaged file is set aside as kHarvestedAddressDamaged (replacing an earlier one) and nothing is
    // held; the text returned then tells the user so. Empty when all was well.
    [[nodiscard]] std::string Load(const std::filesystem::path& pictureFolder);
    // Any thread: an earlier run stored a picture from this address.
    [[nodiscard]] bool StoredEarlier(const Md5Digest& digest) const;
    // Worker: the picture from this address was stored under storedName.
    void PictureStored(const Md5Digest& digest, std::string_view storedName);
    // Worker: the picture from this address was refused as a duplicate of the one under storedName. It
    // counts when that picture is in the library now (asked under this object's lock, so that a
    // transfer storing it at this moment cannot slip between), or once this run's transfer of it stores it.
    void DuplicateFound(const Md5Digest& digest, std::string_view storedName, const std::function<bool()>& recordedNow);
    // Front end's thread after the run: writes the earlier and this run's addresses, durably, to the
    // folder's file, and holds them all from then on.
    [[nodiscard]] bool Save(const std::filesystem::path& pictureFolder, std::error_code& error,
                            WriteFaults* faults = nullptr);
    // The addresses held from earlier runs.
    [[nodiscard]] std::size_t EarlierCount() const { return earlier_.size(); }

private:
    std::vector<Md5Digest> earlier_; // ascending, without repeats
    std::mutex lock_;                // guards what this run adds
    std::vector<Md5Digest> added_;
    // Duplicates of a picture another transfer of this run was storing, by its stored name's key.
    std::multimap<std::string, Md5Digest> waiting_;
};

} // namespace fotorake
