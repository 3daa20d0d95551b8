#pragma once

#include <string>

namespace fotorake
{

// The form in which every link enters the link store: the fragment after the last "#" is dropped,
// "http://" is put in front of a text without "//" that is no http, https, ftp or file address, and such
// an address is written in its one serialization. False when the link is only a fragment
// ("#top") and is refused.
[[nodiscard]] bool NormaliseEntryUrl(std::string& url);

} // namespace fotorake
