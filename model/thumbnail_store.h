#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "model/random_access_file.h"

namespace fotorake
{

// "Thumbnail.dat": the magic "TND0110", a reserved count and then thumbnail blocks, each a 32-bit length
// and that many bytes of JPEG. Blocks are only appended; a picture points at its block by offset.
class ThumbnailStore
{
public:
    static constexpr std::string_view kMagic = "TND0110";
    static constexpr std::int32_t kHeaderSize = 11; // so the first block sits at 11
    static constexpr std::uint32_t kMaxBlockBytes = 10240;

    // A new, empty store; false when it cannot be made (the project then runs without one).
    [[nodiscard]] bool Create(const std::filesystem::path& file);
    // Opens the store, making it when missing and rewriting a truncated header. A file that begins
    // with something else is left untouched and the project runs without stored thumbnails: false.
    [[nodiscard]] bool Open(const std::filesystem::path& file);
    void Close() { file_.Close(); }
    [[nodiscard]] bool IsOpen() const { return file_.IsOpen(); }

    // Appends one block; its offset, or 0 when nothing (or only part) could be written.
    [[nodiscard]] std::int32_t Append(std::span<const std::uint8_t> stream);
    // The block at offset: false when the offset names none, its length is 0 or above 10,240, or it
    // runs past the end of the file.
    [[nodiscard]] bool ReadBlock(std::int32_t offset, std::vector<std::uint8_t>& stream) const;
    [[nodiscard]] bool Sync() { return file_.Sync(); }

    // The 11 header bytes of a new store.
    [[nodiscard]] static std::string_view Header();

private:
    [[nodiscard]] bool WriteHeader();

    RandomAccessFile file_;
};

} // namespace fotorake
