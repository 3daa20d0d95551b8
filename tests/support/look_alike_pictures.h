#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/bgra_bitmap.h"

namespace fotorake
{

// Photograph-like pictures for testing look comparison: overlapping soft shapes of many colours over a
// lit background, with fine grain, so that scaling and lossy coding change them as they change photos.
// Different seeds give unrelated pictures.
[[nodiscard]] BgraBitmap PhotoLikeBitmap(int width, int height, std::uint32_t seed);

// The picture at quality 1..100 as a JPEG file.
[[nodiscard]] std::string JpegAtQuality(const BgraBitmap& bitmap, int quality);

// The picture with `percent` of its width and height cut away, split between the two sides.
[[nodiscard]] BgraBitmap CroppedBy(const BgraBitmap& bitmap, int percent);
[[nodiscard]] BgraBitmap ScaledTo(const BgraBitmap& bitmap, int percent);

// An original as JPEG and the copies a picture site keeps of it: scaled to 50 % and 25 %, recompressed at
// quality 60, and cropped by 5 %. The original is always first.
struct LookAlikeFile
{
    std::string name;
    std::string bytes;
};
[[nodiscard]] std::vector<LookAlikeFile> OriginalAndCopies(const std::string& stem, std::uint32_t seed, int width,
                                                           int height);

} // namespace fotorake
