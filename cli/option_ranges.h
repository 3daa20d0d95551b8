#pragma once

#include <optional>
#include <string_view>

#include "cli/value_range.h"

namespace fotorake
{

// The range of a numeric system option as the Options dialog allows it ("DOWNLOAD", "TIMEOUT" gives 1 to
// 999); nullopt for a text option or one without a range. Setting an option from the command line is held
// to this range, while reading a hand-edited settings file keeps clamping to the maximum.
[[nodiscard]] std::optional<ValueRange> SystemOptionRange(std::string_view section, std::string_view key);
// Options that an empty value unsets.
[[nodiscard]] bool MayUnsetSystemOption(std::string_view section, std::string_view key);
// True for the options that hold text (addresses, names, the agent, the viewer), even when it looks
// like a number.
// Options that an empty value unsets.
[[nodiscard]] bool MayUnsetSystemOption(std::string_view section, std::string_view key);
[[nodiscard]] bool IsTextSystemOption(std::string_view section, std::string_view key);

} // namespace fotorake
