#pragma once

#include <cstdint>
#include <string_view>

#include "model/profile_record.h"

namespace fotorake
{

// What the header analysis knows of a downloaded picture; 0 where a fact is not known.
struct PictureFacts
{
    std::int16_t type = 0; // ImageType
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0; // bits per pixel
    std::uint32_t size = 0;  // bytes
    std::uint32_t dpi = 0;
    std::uint32_t frames = 0; // of an animation
};

// The transfer's profile check, made on a file it has just fetched. The search's check of stored records
// (library/match_profile.h) applies the same limits but cannot be the same function: it sees the record's
// kind code, in which TIFF has no code and which holds no non-picture kinds, so a record without a kind
// passes there, while here a TIFF has its own switch and every non-picture kind but IMG_UNKNOWN fails.
//
// True when the picture passes the profile's limits and its type is switched on. Files that are not
// pictures (IMG_UNKNOWN) are not subject to the profile: they are handled as pages. Keeps no state.
[[nodiscard]] bool PassesProfile(const PictureFacts& facts, const ProfileRecord& profile);
// Whether the profile takes pictures of this kind at all, whatever their facts: an APNG is a PNG, and
// WebP and AVIF are taken unless switched off.
[[nodiscard]] bool ProfileTakesKind(int type, const ProfileRecord& profile);
// The first test of the profile that the picture fails ("width", "height", "depth", "size", "dpi" or
// "type"); empty when it passes.
[[nodiscard]] std::string_view FailedProfileTest(const PictureFacts& facts, const ProfileRecord& profile);

} // namespace fotorake
