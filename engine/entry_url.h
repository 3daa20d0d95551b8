#pragma once

#include <string>

// The form in which every link enters the link store: the fragment after the last "#" is dropped and
// "http://" is put in front of a text without "//". False when the link is only a fragment ("#top")
// and is refused.
[[nodiscard]] bool NormaliseEntryUrl(std::string& url);
