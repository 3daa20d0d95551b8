#pragma once

#include "picture/thumbnail_size.h"

namespace fotorake
{

// The size a picture of width x height is shown at in an area of areaWidth x areaHeight: shrunk to fit
// keeping its proportions (each side truncated, at least 1), never enlarged. An empty area, as a collapsed
// pane has, divides the picture by 10.
[[nodiscard]] PictureSize PaneFitSize(int width, int height, int areaWidth, int areaHeight);

} // namespace fotorake
