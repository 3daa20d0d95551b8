#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "model/picture_hash_store.h"

namespace fotorake
{

class BgraBitmap;

// The look hashes of one picture folder, read from its hash file when first needed and written back
// when changed. Not locked: the picture library that owns it serialises every call.
class PictureHashes
{
public:
    // Forgets the hashes held and serves the folder's from now on.
    void UseFolder(const std::filesystem::path& folder);

    // Hashes a thumbnail made for the picture.
    void Record(std::uint32_t id, std::string_view savedName, const BgraBitmap& thumbnail);
    void Put(std::uint32_t id, std::string_view savedName, std::uint64_t hash);
    [[nodiscard]] std::optional<std::uint64_t> Find(std::uint32_t id, std::string_view savedName);

    // Writes the file when hashes changed since it was read, keeping only the pictures `keep` names.
    // False when it could not be written; the hashes are then made again when next needed.
    [[nodiscard]] bool Save(const std::function<bool(std::uint32_t, std::string_view)>& keep);

private:
    void LoadOnce();

    std::filesystem::path folder_;
    PictureHashStore store_;
    bool loaded_ = false;
    bool changed_ = false;
};

} // namespace fotorake
