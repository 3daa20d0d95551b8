#pragma once

#include <string>

#include "picture/bgra_bitmap.h"

namespace fotorake
{

// A thumbnail as the views draw it: its pixels, where it came from and the full picture's size.
class ThumbnailBitmap
{
public:
    virtual ~ThumbnailBitmap() = default;

    BgraBitmap bitmap;
    // The full path when made from a file, the store name when read from the thumbnail file.
    std::string pictureFile;
    std::string displayName; // the picture's file name as taken from its URL
    int fullWidth = 0;
    int fullHeight = 0;
};

} // namespace fotorake
