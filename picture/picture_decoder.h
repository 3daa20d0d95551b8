#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "picture/decoded_picture.h"
#include "picture/picture_file_buffer.h"

namespace fotorake
{

enum class PictureFormat
{
    Unknown,
    Jpeg,
    Png,
    Gif,
    Tiff,
    Bmp,
    Pcx,  // PCX or DCX
    Webp, // still or animated (its first frame)
    Avif, // still or sequence (its first frame)
    Svg,  // plain or gzip-compressed
};

// The format that the data's signature names; the file's name plays no part.
[[nodiscard]] PictureFormat DetectPictureFormat(std::span<const std::uint8_t> data);

// Decodes any picture the kit reads into a 32-bit bitmap, in this process: only fotorake-decoder and the
// tests use it on outside bytes (ConfinedDecoder is the programs' way). One decoder is used by one thread
// at a time; it keeps its file buffer between calls.
class PictureDecoder
{
public:
    static constexpr std::uint64_t kMaxFileBytes = PictureFileBuffer::kMaxFileBytes;

    [[nodiscard]] DecodeResult DecodeFile(const std::filesystem::path& file, const DecodeRequest& request,
                                          DecodedPicture& picture);
    [[nodiscard]] DecodeResult DecodeMemory(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                            DecodedPicture& picture);

private:
    PictureFileBuffer file_;
};

} // namespace fotorake
