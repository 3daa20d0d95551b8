#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fotorake
{

// Picture states.
enum PictureState : std::uint8_t
{
    kPictureNormal = 0,
    kPictureChecked = 1,
    kPictureRemoved = 2, // the file was deleted; the record goes at the next "Optimize project data"
};

// One picture of the library, as the views, sorting and search use it.
struct PictureRecord
{
    std::int32_t recordOffset = 0; // position in "FotoInfo.dat"; 10 or less: not stored
    std::int32_t thumbOffset = 0;  // position of the thumbnail block; below 11: none
    std::uint32_t id = 0;
    std::int32_t taskId = 0;
    char savedName[27] = {}; // "c\name.ext" below the picture folder
    char fileName[32] = {};  // from the picture's URL
    char notes[64] = {};
    std::string referrer; // at most 233 characters
    std::int32_t fileDate = 0;
    std::int32_t downloadTime = 0;
    std::int32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t dpi = 0;
    std::uint8_t depth = 0;
    std::uint8_t frames = 0;
    std::uint8_t state = kPictureNormal;
    std::uint8_t reserved = 0; // kept as found, never interpreted
    std::uint8_t type = 0;     // 1 "ASF" ... 10 "RM"
};

// The stored form of a picture: one 436-byte record of "FotoInfo.dat", little-endian, copied byte for
// byte. The layout is a file format shared with existing projects.
struct PictureFileRecord
{
    std::int32_t taskId;
    std::uint32_t id;
    char notes[64];
    char savedName[27];
    char fileName[64];
    std::uint8_t reserved1;
    std::int32_t fileDate;
    std::int32_t downloadTime;
    char referrer[234];
    std::uint8_t frames;
    std::uint8_t reserved2;
    std::int32_t thumbOffset;
    std::int32_t width;
    std::int32_t height;
    std::int32_t dpi;
    std::uint8_t depth;
    std::uint8_t reserved3[3];
    std::int32_t size;
    std::uint8_t type;
    std::uint8_t reserved; // the one reserved byte that is carried through
    std::uint8_t state;
    std::uint8_t reserved4;
};

static_assert(std::endian::native == std::endian::little, "stored records are copied byte for byte");
static_assert(sizeof(PictureFileRecord) == 436);
static_assert(offsetof(PictureFileRecord, notes) == 8);
static_assert(offsetof(PictureFileRecord, savedName) == 72);
static_assert(offsetof(PictureFileRecord, fileName) == 99);
static_assert(offsetof(PictureFileRecord, fileDate) == 164);
static_assert(offsetof(PictureFileRecord, downloadTime) == 168);
static_assert(offsetof(PictureFileRecord, referrer) == 172);
static_assert(offsetof(PictureFileRecord, frames) == 406);
static_assert(offsetof(PictureFileRecord, thumbOffset) == 408);
static_assert(offsetof(PictureFileRecord, width) == 412);
static_assert(offsetof(PictureFileRecord, height) == 416);
static_assert(offsetof(PictureFileRecord, dpi) == 420);
static_assert(offsetof(PictureFileRecord, depth) == 424);
static_assert(offsetof(PictureFileRecord, size) == 428);
static_assert(offsetof(PictureFileRecord, type) == 432);
static_assert(offsetof(PictureFileRecord, reserved) == 433);
static_assert(offsetof(PictureFileRecord, state) == 434);

// The stored form of a picture: texts cut to their stored widths, every reserved byte but one zero.
[[nodiscard]] PictureFileRecord ToFileRecord(const PictureRecord& picture);
// The frame count as its one-byte field holds it: a longer animation stays an animation (255) instead of
// wrapping to a still's count.
[[nodiscard]] constexpr std::uint8_t FrameCountField(std::uint32_t frames)
{
    return static_cast<std::uint8_t>(frames > 255 ? 255 : frames);
}
// The picture of a stored record read at `offset`: texts cut to their in-memory widths (a fileName
// stored with up to 63 characters comes back with 31).
[[nodiscard]] PictureRecord FromFileRecord(const PictureFileRecord& record, std::int32_t offset);

} // namespace fotorake
