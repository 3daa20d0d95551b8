/*
 * Fits a picture to the pane's area, or takes a tenth of its size when the area is empty.
 */
#include "ui/viewer/preview_fit.h"

#include <algorithm>

namespace fotorake
{

PictureSize PaneFitSize(int width, int height, int areaWidth, int areaHeight)
{
    if (areaWidth <= 0 || areaHeight <= 0)
        return {std::max(width / 10, 1), std::max(height / 10, 1)};
    return ThumbnailSize(width, height, areaWidth, areaHeight);
}

} // namespace fotorake
