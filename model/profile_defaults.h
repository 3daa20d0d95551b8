#pragma once

#include "model/profile_info.h"

// A profile with no limits that takes every picture type and no video type. Its name is empty and its
// id 0.
[[nodiscard]] _ProfileInfo DefaultProfile();

// The root profile used when no profile file can be read: "Profile", id 0, the default limits.
[[nodiscard]] _ProfileInfo BuiltInRootProfile();
