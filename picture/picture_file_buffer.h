#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "picture/decoded_picture.h"

namespace fotorake
{

// Holds a picture file's bytes for decoding. One buffer is used by one thread at a time; it is reused
// between files and never cleared before reading: a file's bytes overwrite it whole.
class PictureFileBuffer
{
public:
    // Files above this size are refused: a picture within the pixel limit is never that large.
    static constexpr std::uint64_t kMaxFileBytes = 1ULL << 30;

    // Reads the whole file; Ok with its bytes in `bytes` (valid until the next call), or why not.
    [[nodiscard]] DecodeResult Read(const std::filesystem::path& file, std::span<const std::uint8_t>& bytes);
    // Small files reuse the buffer; a huge one is not kept alive between pictures.
    void Trim();

private:
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
};

} // namespace fotorake
