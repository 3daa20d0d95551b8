/*
 * Maps a record's type code to the short kind name a listing shows, with one extra name for a PNG
 * of several frames.
 */
#include "library/picture_kind.h"

#include <array>

namespace fotorake
{

std::string_view PictureKindName(std::uint8_t type)
{
    static constexpr std::array<std::string_view, 14> kNames = {"",    "ASF", "AVI", "BMP", "GIF",  "JPG",  "MOV",
                                                                "MPG", "PCX", "PNG", "RM",  "WEBP", "AVIF", "SVG"};
    // Codes from 14 up fall outside the table and read as empty, as code 0 does.
    return type < kNames.size() ? kNames[type] : std::string_view();
}

std::string_view PictureKindName(std::uint8_t type, std::uint8_t frames)
{
    return type == kKindPng && frames > 1 ? "APNG" : PictureKindName(type);
}

} // namespace fotorake
