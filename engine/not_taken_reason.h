#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fotorake
{

// Why the crawl does not take a link: every link that is neither analysed as a page, stored as a picture
// nor failed has exactly one of these.
enum class NotTakenReason : std::uint8_t
{
    Kind,      // not a page, nor a picture of a kind the profile takes
    Profile,   // a picture outside the profile's limits (size, width, height, depth, resolution)
    Scope,     // outside the task's page or picture scope, or not a web address
    Filter,    // excluded by the task's URL filters
    Robots,    // refused by its host's robots.txt
    Duplicate, // a link already seen in this run, or a picture already stored
    Level,     // a page link deeper than the task's levels
    Harvested, // an update run: an earlier run stored a picture from this address
    Preview,   // a preview whose original was stored (a task that takes originals)
};

inline constexpr std::size_t kNotTakenReasons = 9;

// The reason's name in listings and JSON: "kind", "profile", "scope", ...
[[nodiscard]] constexpr std::string_view NotTakenReasonName(NotTakenReason reason)
{
    constexpr std::array<std::string_view, kNotTakenReasons> kNames = {
        "kind", "profile", "scope", "filter", "robots", "duplicate", "level", "harvested", "preview"};
    return kNames[static_cast<std::size_t>(reason)];
}

} // namespace fotorake
