#pragma once

#include "confinement/system_call_filter.h"

namespace fotorake
{

// The system-call allow-list of fotorake-scriptbox: what running a page's document needs.

// Installs the filter on every thread of the helper. statmDescriptor is the one descriptor besides the
// protocol's that the helper reads (its watchdog's view of resident memory).
[[nodiscard]] CallFilterResult InstallScriptCallFilter(int statmDescriptor);

} // namespace fotorake
