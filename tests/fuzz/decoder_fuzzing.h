#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "picture/box_filter.h"
#include "picture/format_decoders.h"
#include "picture/jpeg_encoder.h"
#include "picture/thumbnail_size.h"

// One decoder over outside bytes, then the rest of the thumbnail pipeline over whatever it delivers. The
// pixel limit is lowered so that each run stays fast: a few header bytes can claim a picture that fills
// the whole limit, and its bitmap and box filter then cost more than the decoding; the limit logic is the
// same at any value.
inline int FuzzDecoder(DecodeResult (*decode)(std::span<const std::uint8_t>, const DecodeRequest&, DecodedPicture&),
                       const std::uint8_t* data, std::size_t size)
{
    DecodeRequest request;
    request.maxPixels = 1u << 20;
    if (size % 2 == 1) // half the runs ask for a thumbnail, which lets JPEG decode at a reduced scale
    {
        request.fitWidth = 90;
        request.fitHeight = 80;
    }
    DecodedPicture picture;
    DecodeResult result = DecodeResult::Unsupported;
    try
    {
        result = decode({data, size}, request, picture);
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    if (result != DecodeResult::Ok)
        return 0;
    if (picture.bitmap.Empty() || picture.bitmap.Width() > picture.fullWidth ||
        picture.bitmap.Height() > picture.fullHeight ||
        static_cast<std::uint64_t>(picture.fullWidth) * static_cast<std::uint64_t>(picture.fullHeight) >
            request.maxPixels)
        __builtin_trap();
    const PictureSize size90 = ThumbnailSize(picture.fullWidth, picture.fullHeight, 90, 80);
    BgraBitmap thumb;
    BoxResize(picture.bitmap, size90.width, size90.height, thumb);
    std::vector<std::uint8_t> stream;
    if (EncodeJpeg(thumb, stream) && stream.size() > kThumbnailStreamCapacity)
        __builtin_trap();
    return 0;
}
