#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "picture/picture_type.h"
#include "platform/md5.h"

namespace fotorake
{

// The facts of a downloaded file that the profile filters compare, read from its first bytes without
// decoding, and the name it is stored under. One object belongs to one transfer and is reused for every
// file it fetches; an analysis resets every measurement first.
class ImageInfo
{
public:
    // Only this many leading bytes are analysed and digested.
    static constexpr std::size_t kAnalysedBytes = 8192;

    ImageInfo() = default;
    virtual ~ImageInfo() = default;

    // Types the data; the caller sets fileSize first. Returns 0 when done (type tells the kind),
    // IMG_ERROR when the file is unusable, IMG_EXECUTABLE for a program; type stays IMG_ERROR on both.
    [[nodiscard]] int AnalyseHeader(const char* url, const unsigned char* data, std::size_t count);
    // The kind that the URL's extension names; sets urlName to the URL's file name.
    int TypeFromName(const char* url);
    // Width, height, depth, frames and dpi read again from the header of the complete file, for a picture
    // whose first 8,192 bytes ended before its size (a JPEG frame header behind a large metadata block).
    // Type, file size and store name stay. True when the file's header gave a width and a height; the
    // facts are unchanged otherwise.
    [[nodiscard]] bool ReadSizeFromFile(const std::filesystem::path& file);
    // The same from the first bytes of the picture, when more of them than the first 8,192 are at hand.
    [[nodiscard]] bool ReadSizeFromBytes(std::span<const std::uint8_t> data);

    // Metadata segments hold at most 64 KB each; a header behind more than a megabyte of them is not
    // looked for, so a hostile file cannot make a reader go on without end.
    static constexpr std::size_t kHeaderSearchBytes = std::size_t{1} << 20;

    // The extension in the stored name of a file of this kind (".jpg", ".wbp" for WebP), empty for kinds
    // that are not stored.
    [[nodiscard]] static std::string_view StoredExtension(int kind);

    std::int16_t type = IMG_ERROR;
    std::int16_t bitsPerPixel = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames = 0; // GIFs count to 2 and stop; an animation counted past the data says at least 2
    std::uint32_t fileSize = 0;
    std::uint32_t dpi = 0;   // horizontal; 0 when unknown
    std::uint32_t loops = 0; // plays of an animation as the file asks; 0 is forever (and any still)
    // "c\name.ext": one Base64 character naming the folder, a backslash, 20 characters and the extension.
    char storeName[32] = {};
    char urlName[64] = {};

private:
    void MakeStoreName(int kind, const unsigned char* data, std::size_t count);

    Md5Digest digest_{};
};

} // namespace fotorake
