#pragma once

#include "model/profile_record.h"

namespace fotorake
{

// A profile with no limits that takes every picture type and no video type. Its name is empty and its
// id 0.
[[nodiscard]] ProfileRecord DefaultProfile();

// The root profile used when no profile file can be read: "Profile", id 0, the default limits.
[[nodiscard]] ProfileRecord BuiltInRootProfile();

} // namespace fotorake
