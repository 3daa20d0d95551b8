#pragma once

#include <string>

#include "model/profile_record.h"

namespace fotorake
{

// The Accept value of a page or picture request. As a browser's, it names the picture formats taken,
// so that a server that negotiates answers with one of them: WebP, AVIF and SVG as the profile takes
// them, refused outright (q=0) where it does not. `classicOnly` asks for none of today's formats, for
// users whose other tools cannot open them.
[[nodiscard]] std::string AcceptHeaderValue(const ProfileRecord& profile, bool classicOnly);

} // namespace fotorake
