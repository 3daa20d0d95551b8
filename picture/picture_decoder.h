#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "picture/decoded_picture.h"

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

// Decodes any picture the kit reads into a 32-bit bitmap. One decoder is used by one thread at a time;
// it keeps its file buffer between calls.
class PictureDecoder
{
public:
    // Files above this size are refused: a picture within the pixel limit is never that large.
    static constexpr std::uint64_t kMaxFileBytes = 1ULL << 30;

    [[nodiscard]] DecodeResult DecodeFile(const std::filesystem::path& file, const DecodeRequest& request,
                                          DecodedPicture& picture);
    [[nodiscard]] DecodeResult DecodeMemory(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                            DecodedPicture& picture);

private:
    // Reused between files and never cleared before reading: a file's bytes overwrite it whole.
    std::unique_ptr<std::uint8_t[]> fileBuffer_;
    std::size_t fileCapacity_ = 0;
};
