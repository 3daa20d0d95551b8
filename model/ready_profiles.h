#pragma once

#include <array>

#include "model/profile_record.h"

namespace fotorake
{

// The profiles a fresh settings folder offers beside its root profile, so that a newcomer can pick a
// filter without learning the profile editor first: "Photos" (at least 400 × 300), "No icons" (at least
// 64 × 64) and "Animations only". Their ids are given when they are added to the list (1 until then).
[[nodiscard]] std::array<ProfileRecord, 3> ReadyProfiles();

} // namespace fotorake
