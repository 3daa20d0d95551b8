/*
 * Wraps a BgraBitmap's pixel buffer in a QImage. BgraImage makes a copy that owns its pixels; the
 * two view functions share the bitmap's memory, with or without alpha, and are only valid while
 * the bitmap and its buffer live.
 */
#include "ui/app/bgra_image.h"

#include "picture/bgra_bitmap.h"

namespace fotorake
{

QImage BgraImage(const BgraBitmap& bitmap)
{
    // An empty bitmap gives a null QImage.
    if (bitmap.Empty())
        return {};
    // copy detaches the image from the bitmap's buffer, so the result stays valid after the bitmap
    // is gone.
    return QImage(bitmap.Bytes().data(), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                  QImage::Format_ARGB32)
        .copy();
}

QImage BgraImageView(const BgraBitmap& bitmap)
{
    // Format_RGB32 ignores the fourth byte of each pixel and draws the picture as opaque.
    return QImage(bitmap.Bytes().data(), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                  QImage::Format_RGB32);
}

QImage BgraImageAlphaView(const BgraBitmap& bitmap)
{
    return QImage(bitmap.Bytes().data(), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                  QImage::Format_ARGB32);
}

} // namespace fotorake
