#include "library/picture_kind.h"

#include <array>

std::string_view PictureKindName(std::uint8_t type)
{
    static constexpr std::array<std::string_view, 11> kNames = {"",    "ASF", "AVI", "BMP", "GIF", "JPG",
                                                                "MOV", "MPG", "PCX", "PNG", "RM"};
    return type < kNames.size() ? kNames[type] : std::string_view();
}
