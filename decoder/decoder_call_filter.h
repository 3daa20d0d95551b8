#pragma once

#include "confinement/system_call_filter.h"

namespace fotorake
{

// The system-call allow-list of fotorake-decoder: what decoding a picture from memory needs, with the
// decoders' worker threads. Opening a file fails; a socket, a program, another process end the helper.
[[nodiscard]] CallFilterResult InstallDecoderCallFilter();

} // namespace fotorake
