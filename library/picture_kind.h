#pragma once

#include <cstdint>
#include <string_view>

// The type code of a picture record: which kind of file it is, 1 to 10; 0 and any other value name
// no kind.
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
};

// "ASF" ... "RM" for the ten kinds; empty for any other code.
[[nodiscard]] std::string_view PictureKindName(std::uint8_t type);
