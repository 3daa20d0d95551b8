#include "picture/thumbnail_size.h"

#include <algorithm>
#include <cstdint>

namespace fotorake
{

PictureSize ThumbnailSize(int width, int height, int maxWidth, int maxHeight)
{
    maxWidth = std::max(maxWidth, 1);
    maxHeight = std::max(maxHeight, 1);
    if (width <= maxWidth && height <= maxHeight)
        return {width, height};
    // Integer arithmetic: the floating-point quotient can land just below a whole number and lose a pixel.
    const auto w = static_cast<std::int64_t>(width);
    const auto h = static_cast<std::int64_t>(height);
    if (w * maxHeight >= h * maxWidth) // the width limits
        return {maxWidth, static_cast<int>(std::clamp<std::int64_t>(h * maxWidth / w, 1, maxHeight))};
    return {static_cast<int>(std::clamp<std::int64_t>(w * maxHeight / h, 1, maxWidth)), maxHeight};
}

} // namespace fotorake
