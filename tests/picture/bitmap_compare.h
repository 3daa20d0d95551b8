#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture/bgra_bitmap.h"
#include "picture/box_filter.h"
#include "picture/picture_decoder.h"
#include "picture/thumbnail_size.h"

namespace fotorake
{

// Mean absolute difference per channel of two bitmaps of the same size (red, green, blue and the fourth
// byte); -1 when their sizes differ.
inline double MeanDifference(const BgraBitmap& a, const BgraBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return -1;
    if (a.Empty())
        return 0;
    double total = 0;
    for (std::size_t i = 0; i < a.Bytes().size(); ++i)
        total += std::abs(static_cast<int>(a.Bytes()[i]) - static_cast<int>(b.Bytes()[i]));
    return total / static_cast<double>(a.Bytes().size());
}

// A picture decoded whole and decoded for a thumbnail of `thumb` (where the decoder may scale while it
// decodes), and how far apart the two thumbnails box-filtered from them are.
struct ReducedDecoding
{
    DecodeResult fullResult = DecodeResult::Unsupported;
    DecodeResult reducedResult = DecodeResult::Unsupported;
    DecodedPicture full;
    DecodedPicture reduced;
    double difference = -1; // MeanDifference of the two thumbnails, when both decoded
};

inline ReducedDecoding DecodeWholeAndReduced(std::span<const std::uint8_t> bytes, PictureSize thumb)
{
    PictureDecoder decoder;
    ReducedDecoding decoding;
    decoding.fullResult = decoder.DecodeMemory(bytes, {}, decoding.full);
    decoding.reducedResult = decoder.DecodeMemory(bytes, {90, 80}, decoding.reduced);
    if (decoding.fullResult != DecodeResult::Ok || decoding.reducedResult != DecodeResult::Ok)
        return decoding;
    BgraBitmap fromFull;
    BgraBitmap fromReduced;
    BoxResize(decoding.full.bitmap, thumb.width, thumb.height, fromFull);
    BoxResize(decoding.reduced.bitmap, thumb.width, thumb.height, fromReduced);
    decoding.difference = MeanDifference(fromFull, fromReduced);
    return decoding;
}

} // namespace fotorake
