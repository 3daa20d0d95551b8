#include "model/ready_profiles.h"

#include "model/profile_defaults.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
ProfileRecord Named(const char* name)
{
    ProfileRecord profile = DefaultProfile();
    CopyToField(profile.name, name);
    // Any id but the root's: the list gives the next one of its counter.
    profile.id = 1;
    return profile;
}

ProfileRecord AtLeast(const char* name, std::uint32_t width, std::uint32_t height)
{
    ProfileRecord profile = Named(name);
    profile.minWidth = width;
    profile.minHeight = height;
    return profile;
}
} // namespace

std::array<ProfileRecord, 3> ReadyProfiles()
{
    ProfileRecord animations = Named("Animations only");
    animations.onlyAnimations = 1;
    return {AtLeast("Photos", 400, 300), AtLeast("No icons", 64, 64), animations};
}

} // namespace fotorake
