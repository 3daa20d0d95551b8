#pragma once

#include <cstdint>
#include <vector>

#include "picture/bgra_bitmap.h"

namespace fotorake
{

// Resizes with a two-pass box filter: each target pixel is the average of the source pixels whose
// centres fall within it (the kernel is 1 within half a target pixel and 0 beyond), first along rows,
// then along columns. Every channel, the fourth byte included, is averaged.
void BoxResize(const BgraBitmap& source, int width, int height, BgraBitmap& target);

// The source pixels [first, first + count) that make one target pixel.
struct BoxSpan
{
    int first;
    int count;
};

// The first pass on its own, for decoders that shrink each row as it is decoded: a bitmap of rows
// shrunk this way resizes to the same result as the full picture would.
class RowShrinker
{
public:
    RowShrinker(int sourceWidth, int targetWidth);
    // in: sourceWidth BGRA pixels; out: targetWidth BGRA pixels.
    void Shrink(const std::uint8_t* in, std::uint8_t* out) const;
    // in: sourceWidth pixels of red, green and blue, each followed by alpha when `withAlpha`; out:
    // targetWidth BGRA pixels, as Shrink makes them of the same pixels in BGRA (alpha 255 when none).
    void ShrinkRgb(const std::uint8_t* in, bool withAlpha, std::uint8_t* out) const;

private:
    std::vector<BoxSpan> spans_;
};

} // namespace fotorake
