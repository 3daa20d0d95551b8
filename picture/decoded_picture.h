#pragma once

#include <cstdint>

#include "picture/bgra_bitmap.h"

namespace fotorake
{

enum class DecodeResult
{
    Ok,
    Unsupported, // not a format the kit reads, or a kind of it that it does not
    Corrupt,     // the data contradicts its format or ends too early
    TooLarge,    // above the pixel or file size limit
    OutOfMemory,
    Unreadable, // the file could not be read
    HelperDied, // the confined decoder ended (a crash, a limit, a forbidden call) or overran on this picture
};

// What the caller will make of the picture. With a fit box set, the decoder hands back the thumbnail: the
// picture shrunk into that box by the box filter, made as if from the full picture. Decoders may reduce
// while they decode, keeping at least twice the thumbnail's size (or the full size) so that the box
// filter still has pixels to average, or shrinking each row to the thumbnail's width as it comes.
struct DecodeRequest
{
    int fitWidth = 0;
    int fitHeight = 0;
    std::uint64_t maxPixels = kMaxPicturePixels;
};

struct DecodedPicture
{
    BgraBitmap bitmap;
    int fullWidth = 0;
    int fullHeight = 0;
};

// True when a picture of this size may be decoded under the request's limit.
[[nodiscard]] inline bool WithinPixelLimit(std::uint64_t width, std::uint64_t height, const DecodeRequest& request)
{
    return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF &&
           width * height <= request.maxPixels;
}

} // namespace fotorake
