/*
 * Reads and writes the hash cache file. Parse checks the magic, the file length against the entry
 * count, and the FNV-1a checksum before it decodes any entry; Serialise builds the same layout
 * from a list of entries. Load reads the whole file and fills the id-keyed map only from a store
 * that parsed completely. Save sorts the map by id and hands the bytes to WriteFileDurably. Put
 * and Find work on the map alone, and Find answers only when the stored name matches as well.
 */
#include "model/picture_hash_store.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/durable_file.h"

namespace fotorake
{

namespace
{
// A store above this many entries is not one of ours: it bounds what a damaged count can make us read.
constexpr std::uint64_t kMaxEntries = 50'000'000;

// FNV-1a over the entry bytes only; the header is not covered, so the count is checked against the
// file length instead.
std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0xcbf29ce484222325ULL;
    for (const std::uint8_t byte : bytes)
    {
        value ^= byte;
        value *= 0x100000001b3ULL;
    }
    return value;
}

// Little-endian read of width bytes; callers keep offset + width inside bytes, which Parse ensures
// through its size checks.
std::uint64_t GetLe(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= std::uint64_t{bytes[offset + i]} << (8 * i);
    return value;
}

// Writes the low width bytes of value, least significant first, which GetLe reads back.
void PutLe(std::string& out, std::uint64_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
} // namespace

std::optional<std::vector<PictureHashStore::Entry>> PictureHashStore::Parse(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return std::nullopt;
    // The count follows the eight magic bytes and the checksum follows the count: 8 + 4 + 8 gives
    // the 20-byte header.
    const std::uint64_t count = GetLe(bytes, 8, 4);
    // The length must match the count exactly: 3 entries need 20 + 3 * 40 = 140 bytes, so a cut or
    // padded file is refused. The bound on count is tested first, which keeps count * kEntrySize
    // small.
    if (count > kMaxEntries || bytes.size() != kHeaderSize + count * kEntrySize)
        return std::nullopt;
    const auto body = bytes.subspan(kHeaderSize);
    // Checked before any entry is decoded, so one altered byte anywhere in the body drops the
    // whole store.
    if (Fnv1a(body) != GetLe(bytes, 12, 8))
        return std::nullopt;
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::size_t offset = 0; offset < body.size(); offset += kEntrySize)
    {
        Entry entry;
        entry.id = static_cast<std::uint32_t>(GetLe(body, offset, 4));
        entry.hash = GetLe(body, offset + 4, 8);
        // Within an entry the id is bytes 0-3, the hash bytes 4-11 and the name bytes 12-39.
        const auto name = body.subspan(offset + 12, kNameBytes);
        const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
        // Names are padded with zeros to the end of the field, and the last byte is always one: anything
        // else was not written by us.
        if (end == name.end() || std::any_of(end, name.end(), [](std::uint8_t byte) { return byte != 0; }))
            return std::nullopt;
        // The name ends at the first zero: "a.jpg" takes 5 bytes and is followed by 23 zeros.
        entry.savedName.assign(name.begin(), end);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string PictureHashStore::Serialise(std::span<const Entry> entries)
{
    std::string body;
    body.reserve(entries.size() * kEntrySize);
    for (const Entry& entry : entries)
    {
        PutLe(body, entry.id, 4);
        PutLe(body, entry.hash, 8);
        // Names are cut to 27 bytes so that at least one zero always follows them, which Parse
        // requires.
        const std::size_t length = std::min(entry.savedName.size(), kNameBytes - 1);
        body.append(entry.savedName, 0, length);
        body.append(kNameBytes - length, '\0');
    }
    std::string out(kMagic);
    PutLe(out, entries.size(), 4);
    // The checksum needs the finished body, which is why the body is built before the header.
    PutLe(out, Fnv1a({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}), 8);
    return out + body;
}

bool PictureHashStore::Load(const std::filesystem::path& file)
{
    // Cleared first, so every failed step below leaves the store empty.
    entries_.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // A file larger than the biggest valid store is refused before its buffer is allocated.
    if (error || size > kHeaderSize + kMaxEntries * kEntrySize)
        return false;
    std::vector<std::uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return false;
    auto entries = Parse(bytes);
    if (!entries)
        return false;
    // A repeated id keeps its last entry.
    for (Entry& entry : *entries)
        entries_[entry.id] = Stored{std::move(entry.savedName), entry.hash};
    return true;
}

bool PictureHashStore::Save(const std::filesystem::path& file, WriteFaults* faults) const
{
    std::vector<Entry> entries;
    entries.reserve(entries_.size());
    for (const auto& [id, stored] : entries_)
        entries.push_back({id, stored.savedName, stored.hash});
    // In id order, so that the same hashes always make the same file.
    std::ranges::sort(entries, {}, &Entry::id);
    return WriteFileDurably(file, Serialise(entries), 0644, faults);
}

void PictureHashStore::Put(std::uint32_t id, std::string_view savedName, std::uint64_t hash)
{
    // The name is cut just as Serialise cuts it, so the entry held in memory matches what a reload
    // returns.
    entries_[id] = Stored{std::string(savedName.substr(0, kNameBytes - 1)), hash};
}

std::optional<std::uint64_t> PictureHashStore::Find(std::uint32_t id, std::string_view savedName) const
{
    const auto found = entries_.find(id);
    // The same id with a different name belongs to another picture, so no hash is returned.
    if (found == entries_.end() || found->second.savedName != savedName)
        return std::nullopt;
    return found->second.hash;
}

} // namespace fotorake
