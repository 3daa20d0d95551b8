#pragma once

#include <QImage>

namespace fotorake
{

class BgraBitmap;

// A copy of the core's bitmap as a QImage: Format_ARGB32 lies in memory as blue, green, red and alpha on
// the little-endian machines the stored files already require.
[[nodiscard]] QImage BgraImage(const BgraBitmap& bitmap);
// The bitmap's pixels seen as an opaque image without a copy: for painting at once, while the bitmap lives.
[[nodiscard]] QImage BgraImageView(const BgraBitmap& bitmap);
// The same with its alpha, for painting over a background at once, while the bitmap lives.
[[nodiscard]] QImage BgraImageAlphaView(const BgraBitmap& bitmap);

} // namespace fotorake
