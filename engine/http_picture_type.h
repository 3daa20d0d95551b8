#pragma once

#include "picture/picture_type.h"

// The kinds that a transfer stores in the picture folder and a worker records: still pictures and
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
        return true;
    default:
        return false;
    }
}
