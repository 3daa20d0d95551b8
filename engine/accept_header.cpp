/*
 * Builds the Accept value by sorting each modern picture type into a taken list or a refused list
 * marked q=0, then joining taken, refused and the wildcard entries in that order.
 */
#include "engine/accept_header.h"

namespace fotorake
{

std::string AcceptHeaderValue(const ProfileRecord& profile, bool classicOnly)
{
    std::string taken = "text/html,application/xhtml+xml";
    std::string refused;
    const auto offer = [&](bool take, const char* type)
    {
        if (take)
            (taken += ',') += type;
        else
            ((refused += ',') += type) += ";q=0";
    };
    offer(!classicOnly && profile.skipAvif == 0, "image/avif");
    offer(!classicOnly && profile.skipWebp == 0, "image/webp");
    // APNG is only ever added, never refused: with classicOnly set or getPng zero it is left out
    // of both lists.
    if (!classicOnly && profile.getPng != 0)
        taken += ",image/apng";
    offer(!classicOnly && profile.getSvg != 0, "image/svg+xml");
    return taken + refused + ",image/*;q=0.8,*/*;q=0.5";
}

} // namespace fotorake
