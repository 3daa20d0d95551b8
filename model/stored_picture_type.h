#pragma once

#include <cstdint>
#include <string_view>

#include "picture/picture_type.h"

namespace fotorake
{

// The kinds that a transfer stores in the picture folder and a worker records: pictures, animations and
// movies. RealMedia is not among them, so it is never stored.
[[nodiscard]] constexpr bool IsPictureType(int type)
{
    switch (type)
    {
    case IMG_GIF:
    case IMG_BMP:
    case IMG_PNG:
    case IMG_JPEG:
    case IMG_AVI:
    case IMG_MPEG:
    case IMG_TIFF:
    case IMG_PCX:
    case IMG_MOV:
    case IMG_ASF:
    case IMG_WEBP:
    case IMG_AVIF:
    case IMG_APNG:
    case IMG_SVG:
        return true;
    default:
        return false;
    }
}

// The picture type code of a stored name, from the extension after its 23rd character: "asf" 1,
// "avi" 2, "bmp" 3, "gif" 4, "jpg" 5, "mov" 6, "mpg" 7, "pcx" 8, "png" 9 (an animated PNG too), "rm" 10,
// and for today's kinds "wbp" 11 (WebP), "avf" 12 (AVIF), "svg" and "svz" 13 (SVG); 0 for any other
// (a TIFF included) and for a name shorter than 25 characters.
[[nodiscard]] std::uint8_t PictureTypeOfStoredName(std::string_view storedName);

} // namespace fotorake
