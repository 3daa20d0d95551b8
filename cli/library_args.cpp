/*
 * Turns --sort names, picture id texts and task id texts into values, and gives nullopt for
 * unknown names or for numbers outside each range.
 */
#include "cli/library_args.h"

#include <array>
#include <limits>

#include "cli/args.h"

namespace fotorake
{

std::optional<int> SortKeyNamed(std::string_view name)
{
    static constexpr std::array<std::string_view, 11> kNames = {
        "name", "size", "type", "created", "downloaded", "notes", "referrer", "width", "height", "area", "dpi"};
    for (std::size_t i = 0; i < kNames.size(); ++i)
    {
        if (kNames[i] == name)
            return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> PictureIdFrom(const std::string& text)
{
    const auto value = ParseInteger(text);
    if (!value || *value < 1 || *value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::int32_t> TaskIdFrom(const std::string& text)
{
    const auto value = ParseInteger(text);
    // Unlike picture ids, zero is allowed here, and the upper bound keeps the narrowing cast
    // exact.
    if (!value || *value < 0 || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

} // namespace fotorake
