/*
 * Maps a record's kind code and frame count to the kind text a view shows, and decides whether its
 * frame count is shown; WebP, AVIF and SVG are named here, every other code by the library's own
 * name.
 */
#include "ui/pictures/picture_kind_label.h"

#include "library/picture_kind.h"

namespace fotorake
{

QString PictureKindLabel(std::uint8_t type, std::uint8_t frames)
{
    // More than one frame counts as an animation, so a WebP or AVIF with one frame, or none
    // recorded, gets the plain name.
    const bool animated = frames > 1;
    switch (type)
    {
    case kKindWebp:
        return animated ? QStringLiteral("WebP animation") : QStringLiteral("WebP");
    case kKindAvif:
        return animated ? QStringLiteral("AVIF animation") : QStringLiteral("AVIF");
    case kKindSvg:
        return QStringLiteral("SVG");
    default:
    {
        const std::string_view name = PictureKindName(type, frames);
        return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    }
}

bool ShowsFrameCount(std::uint8_t type, std::uint8_t frames)
{
    // WebP, AVIF and SVG qualify whatever their frame count; PNG does so only with more than one
    // frame.
    return type == kKindWebp || type == kKindAvif || type == kKindSvg || (type == kKindPng && frames > 1);
}

} // namespace fotorake
