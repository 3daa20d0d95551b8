#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fotorake
{

// The whole numbers a flag, an option or a field takes, both ends included.
struct ValueRange
{
    std::int64_t low = 0;
    std::int64_t high = 0;
};

// The one wording of every refused number: "NAME takes a whole number from LOW to HIGH, got TEXT".
[[nodiscard]] std::string RangeMessage(std::string_view name, ValueRange range, std::string_view got);
// The number the whole text writes when it lies in the range; nullopt otherwise.
[[nodiscard]] std::optional<std::int64_t> ParseInRange(const std::string& text, ValueRange range);

} // namespace fotorake
