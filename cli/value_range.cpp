/*
 * Shared range parsing and the single wording of range refusals, so every numeric option states
 * its limits alike.
 */
#include "cli/value_range.h"

#include "cli/args.h"

namespace fotorake
{

std::string RangeMessage(std::string_view name, ValueRange range, std::string_view got)
{
    return std::string(name) + " takes a whole number from " + std::to_string(range.low) + " to " +
           std::to_string(range.high) + ", got " + std::string(got);
}

std::optional<std::int64_t> ParseInRange(const std::string& text, ValueRange range)
{
    const auto value = ParseInteger(text);
    // Text that ParseInteger rejects and numbers outside the range both give nullopt; both ends
    // are included.
    if (!value || *value < range.low || *value > range.high)
        return std::nullopt;
    return value;
}

} // namespace fotorake
