#pragma once

#include <cstdint>
#include <string_view>

namespace fotorake
{

// The type code of a picture record: which kind of file it is, 1 to 13; 0 and any other value name
// no kind. An animated PNG has the PNG code and more than one frame.
enum PictureKind : std::uint8_t
{
    kKindAsf = 1,
    kKindAvi = 2,
    kKindBmp = 3,
    kKindGif = 4,
    kKindJpg = 5,
    kKindMov = 6,
    kKindMpg = 7,
    kKindPcx = 8,
    kKindPng = 9,
    kKindRm = 10,
    kKindWebp = 11,
    kKindAvif = 12,
    kKindSvg = 13,
};

// "ASF" ... "RM", "WEBP", "AVIF", "SVG" for the thirteen kinds; empty for any other code.
[[nodiscard]] std::string_view PictureKindName(std::uint8_t type);
// The kind a listing shows for a record: its code's name, "APNG" for a PNG of more than one frame.
[[nodiscard]] std::string_view PictureKindName(std::uint8_t type, std::uint8_t frames);

} // namespace fotorake
