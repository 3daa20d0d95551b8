/*
 * Decides whether a freshly fetched picture meets a download profile. FailedProfileTest runs the
 * numeric limits in a fixed order, then the type switch, and returns the name of the first test
 * that fails. PassesProfile is true when that name is empty. ProfileTakesKind is the per-kind
 * switch that the type test uses.
 */
#include "engine/picture_profile_check.h"

#include "picture/picture_type.h"

namespace fotorake
{

namespace
{
// A maximum of 0 means no maximum.
bool WithinLimits(std::int64_t value, std::int64_t minimum, std::int64_t maximum)
{
    // Example: a width of 800 against minimum 100 and maximum 0 passes; against maximum 640 it
    // fails.
    return value >= minimum && (maximum == 0 || value <= maximum);
}

bool Animated(const PictureFacts& facts)
{
    // A frame count of 0 (unknown) or 1 counts as a still.
    return facts.frames >= 2;
}

bool TypeSwitchedOn(const PictureFacts& facts, const ProfileRecord& profile)
{
    if (!ProfileTakesKind(facts.type, profile))
        return false;
    if (facts.type == IMG_GIF && profile.onlyAnimatedGif != 0 && !Animated(facts))
        return false;
    // Movies keep their own switches; every picture kind is an animation or a still.
    const bool movie = facts.type == IMG_AVI || facts.type == IMG_MPEG || facts.type == IMG_ASF || facts.type == IMG_RM;
    // With onlyAnimations set, any still picture fails, while the movie kinds pass whatever their
    // frame count.
    return profile.onlyAnimations == 0 || movie || Animated(facts);
}
} // namespace

bool ProfileTakesKind(int type, const ProfileRecord& profile)
{
    switch (type)
    {
    case IMG_GIF:
        return profile.getGif != 0;
    case IMG_JPEG:
        return profile.getJpg != 0;
    case IMG_BMP:
        return profile.getBmp != 0;
    case IMG_TIFF:
        return profile.getTif != 0;
    case IMG_PCX:
        return profile.getPcx != 0;
    case IMG_PNG:
    case IMG_APNG:
        return profile.getPng != 0;
    case IMG_AVI:
        return profile.getAvi != 0;
    case IMG_MPEG:
        return profile.getMpg != 0;
    case IMG_ASF:
        return profile.getAsf != 0;
    case IMG_RM:
        return profile.getRm != 0;
    case IMG_WEBP:
        // WebP and AVIF have opt-out flags, so they are on when the flag is 0.
        return profile.skipWebp == 0;
    case IMG_AVIF:
        return profile.skipAvif == 0;
    case IMG_SVG:
        return profile.getSvg != 0;
    default:
        return false;
    }
}

bool PassesProfile(const PictureFacts& facts, const ProfileRecord& profile)
{
    return FailedProfileTest(facts, profile).empty();
}

std::string_view FailedProfileTest(const PictureFacts& facts, const ProfileRecord& profile)
{
    // Non-pictures return empty before any limit is checked, so PassesProfile is true for them.
    if (facts.type == IMG_UNKNOWN)
        return {};
    // Width, height and depth are always tested; size and resolution only when they are known.
    if (!WithinLimits(facts.width, profile.minWidth, profile.maxWidth))
        return "width";
    if (!WithinLimits(facts.height, profile.minHeight, profile.maxHeight))
        return "height";
    if (!WithinLimits(facts.depth, profile.minDepth, profile.maxDepth))
        return "depth";
    if (facts.size != 0 && !WithinLimits(facts.size, profile.minSize, profile.maxSize))
        return "size";
    if (facts.dpi != 0 && !WithinLimits(facts.dpi, profile.minDpi, profile.maxDpi))
        return "dpi";
    return TypeSwitchedOn(facts, profile) ? std::string_view() : "type";
}

} // namespace fotorake
