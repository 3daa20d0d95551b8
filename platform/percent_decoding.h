#pragma once

#include <string>
#include <string_view>

namespace fotorake
{

// The value of a hexadecimal digit, -1 for any other character.
[[nodiscard]] int HexDigitValue(char c);

// The bytes that "%XX" escapes stand for; a "%" without two hexadecimal digits stays as it is.
[[nodiscard]] std::string PercentDecoded(std::string_view text);

} // namespace fotorake
