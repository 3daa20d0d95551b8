#pragma once

#include <cstdlib>

#include "picture/bgra_bitmap.h"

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
