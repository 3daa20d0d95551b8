#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fotorake
{

// The length of the well-formed UTF-8 sequence at the start of `text` (not empty); 0 when it is not one
// (a stray continuation byte, an over-long form, a surrogate, a code above U+10FFFF or a cut sequence).
[[nodiscard]] std::size_t Utf8SequenceLength(std::string_view text);

// The text with every byte that is not part of a well-formed sequence replaced by U+FFFD, so that
// texts of the 8-bit records can go into formats that require UTF-8.
[[nodiscard]] std::string ValidUtf8(std::string_view text);

} // namespace fotorake
