/*
 * Builds the starting profiles: a zero-initialised record with every limit field 0, the picture
 * type flags set and the video ones clear, and from it the root profile.
 */
#include "model/profile_defaults.h"

#include "platform/text_field.h"

namespace fotorake
{

ProfileRecord DefaultProfile()
{
    ProfileRecord profile{};
    profile.getJpg = 1;
    profile.getGif = 1;
    profile.onlyAnimatedGif = 0;
    profile.getBmp = 1;
    profile.getTif = 1;
    profile.getPcx = 1;
    profile.getPng = 1;
    profile.getMpg = 0;
    profile.getRm = 0;
    profile.getAvi = 0;
    profile.getWmf = 1;
    profile.getAsf = 0;
    return profile;
}

ProfileRecord BuiltInRootProfile()
{
    ProfileRecord profile = DefaultProfile();
    CopyToField(profile.name, "Profile");
    // Id 0 marks the root profile, and the list keeps a record's id when it is 0.
    profile.id = 0;
    return profile;
}

} // namespace fotorake
