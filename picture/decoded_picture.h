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

// What the caller will make of the picture. With a fit box set, a decoder may deliver a reduced bitmap
// whose thumbnail looks as if made from the full picture: at least twice the size the picture gets in
// that box (or the full size), so that the box filter still has pixels to average, or with its rows
// already shrunk to the thumbnail's width by the box filter's own first pass.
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
