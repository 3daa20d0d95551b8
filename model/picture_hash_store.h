#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fotorake
{

class WriteFaults;

// "PictureHashes.dat" beside the picture database: the look hash of each picture, made from its
// thumbnail, keyed by picture id and stored name so that an entry never applies to another picture.
// The file is only a cache: whatever cannot be trusted (a foreign, truncated or altered file) is
// dropped whole and the hashes are made again from the thumbnails.
//
// Layout, little-endian: the magic "FRPHASH1", a 32-bit entry count, a 64-bit FNV-1a checksum of the
// entries, then the entries of 40 bytes each: 32-bit id, 64-bit hash, the stored name in 28 bytes
// padded with zeros.
class PictureHashStore
{
public:
    static constexpr std::string_view kFileName = "PictureHashes.dat";
    static constexpr std::string_view kMagic = "FRPHASH1";
    static constexpr std::size_t kHeaderSize = 20;
    static constexpr std::size_t kEntrySize = 40;
    static constexpr std::size_t kNameBytes = 28;

    struct Entry
    {
        std::uint32_t id = 0;
        std::string savedName;
        std::uint64_t hash = 0;
    };

    // The entries of a file's bytes; nullopt when the bytes are not a whole, unaltered store.
    [[nodiscard]] static std::optional<std::vector<Entry>> Parse(std::span<const std::uint8_t> bytes);
    [[nodiscard]] static std::string Serialise(std::span<const Entry> entries);

    // Reads the file; a missing or untrusted one leaves the store empty (false).
    bool Load(const std::filesystem::path& file);
    // Replaces the file whole (temporary file and rename). False leaves the old file as it was.
    [[nodiscard]] bool Save(const std::filesystem::path& file, WriteFaults* faults = nullptr) const;

    void Put(std::uint32_t id, std::string_view savedName, std::uint64_t hash);
    [[nodiscard]] std::optional<std::uint64_t> Find(std::uint32_t id, std::string_view savedName) const;
    // Drops the entries of pictures that are gone, so the file does not grow with deleted pictures.
    template <typename KeepPredicate> void Prune(KeepPredicate keep)
    {
        std::erase_if(entries_, [&](const auto& item) { return !keep(item.first, item.second.savedName); });
    }
    [[nodiscard]] std::size_t Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    struct Stored
    {
        std::string savedName;
        std::uint64_t hash = 0;
    };
    std::unordered_map<std::uint32_t, Stored> entries_;
};

} // namespace fotorake
