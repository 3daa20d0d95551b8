/*
 * Decides whether a stored picture record passes a search profile. The numeric limits are checked
 * first, then whether the profile's switch for the record's kind is on, with an only-animations
 * rule on top.
 */
#include "library/match_profile.h"

#include <cstdint>

#include "library/picture_kind.h"
#include "model/picture_record.h"
#include "model/profile_record.h"

namespace fotorake
{

namespace
{
// Below the minimum, or above a maximum that is not 0.
template <typename T> bool OutOfRange(T value, T minimum, T maximum)
{
    // A zero maximum means no upper limit, so a minimum of 100 with maximum 0 passes 5000 but not
    // 50.
    return value < minimum || (maximum != 0 && value > maximum);
}

bool KindTaken(const PictureRecord& picture, const ProfileRecord& profile)
{
    switch (picture.type)
    {
    case kKindGif:
        // With onlyAnimatedGif set, a one-frame GIF fails even though GIFs are switched on.
        return profile.getGif != 0 && (profile.onlyAnimatedGif == 0 || picture.frames > 1);
    case kKindWebp:
        // WebP and AVIF pass unless their skip switch is set, unlike the other kinds, which need
        // their get switch.
        return profile.skipWebp == 0;
    case kKindAvif:
        return profile.skipAvif == 0;
    case kKindSvg:
        return profile.getSvg != 0;
    case kKindJpg:
        return profile.getJpg != 0;
    case kKindBmp:
        return profile.getBmp != 0;
    case kKindPng:
        return profile.getPng != 0;
    case kKindPcx:
        return profile.getPcx != 0;
    case kKindAvi:
        return profile.getAvi != 0;
    case kKindMpg:
        return profile.getMpg != 0;
    case kKindRm:
        return profile.getRm != 0;
    case kKindAsf:
        return profile.getAsf != 0;
    default: // kKindMov: no switch lets movies of this kind through
        return false;
    }
}

bool KindSwitchedOn(const PictureRecord& picture, const ProfileRecord& profile)
{
    if (!KindTaken(picture, profile))
        return false;
    const bool movie =
        picture.type == kKindAvi || picture.type == kKindMpg || picture.type == kKindRm || picture.type == kKindAsf;
    // With onlyAnimations set, movies still pass, while pictures need more than one frame.
    return profile.onlyAnimations == 0 || movie || picture.frames > 1;
}
} // namespace

int MatchProfile(const PictureRecord& picture, const ProfileRecord& profile)
{
    // Type codes outside kKindAsf to kKindSvg have no switch to test, and they skip every limit.
    if (picture.type < kKindAsf || picture.type > kKindSvg)
        return 1;
    // Widths and heights compare unsigned, so a negative stored width counts as a huge one.
    if (OutOfRange(static_cast<std::uint32_t>(picture.width), profile.minWidth, profile.maxWidth) ||
        OutOfRange(static_cast<std::uint32_t>(picture.height), profile.minHeight, profile.maxHeight) ||
        OutOfRange(picture.depth, profile.minDepth, profile.maxDepth))
        return 0;
    const auto size = static_cast<std::uint32_t>(picture.size);
    // A zero size or dpi passes its minimum because the record does not know the value, and a zero
    // maximum sets no limit.
    if ((size != 0 && size < profile.minSize) || (profile.maxSize != 0 && size > profile.maxSize))
        return 0;
    if ((picture.dpi != 0 && picture.dpi < profile.minDpi) || (profile.maxDpi != 0 && picture.dpi > profile.maxDpi))
        return 0;
    return KindSwitchedOn(picture, profile) ? 1 : 0;
}

} // namespace fotorake
