/*
 * Parses a --kind list into a set of upper-case kind names, then keeps the pictures whose kind
 * name is in that set, where PictureKindName gives the name from the type and frame count. Parse
 * accepts a name only if it is APNG or the name of one of the codes 1 to 13.
 */
#include "cli/kind_filter.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "library/picture_kind.h"

namespace fotorake
{

namespace
{
// Record codes 1 to 13 name every kind; "APNG" is the animated PNG.
constexpr std::uint8_t kLastKindCode = 13;

bool IsKindName(std::string_view name)
{
    // APNG is matched by name because the loop below calls PictureKindName with a code alone,
    // without a frame count.
    if (name == "APNG")
        return true;
    for (std::uint8_t code = 1; code <= kLastKindCode; ++code)
    {
        if (PictureKindName(code) == name)
            return true;
    }
    return false;
}
} // namespace

std::optional<KindFilter> KindFilter::Parse(std::string_view list, std::string& error)
{
    KindFilter filter;
    while (true)
    {
        // Example: "jpg,gif" splits at 3 into JPG; after remove_prefix(4) the rest gives GIF with
        // no comma, and the filter returns.
        const std::size_t comma = list.find(',');
        std::string name(list.substr(0, comma));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (!IsKindName(name))
        {
            error = "--kind takes kinds such as jpg, png, apng, gif, webp, avif, svg, separated by commas, got " +
                    std::string(list.substr(0, comma));
            return std::nullopt;
        }
        filter.kinds_.insert(std::move(name));
        if (comma == std::string_view::npos)
            return filter;
        list.remove_prefix(comma + 1);
    }
}

bool KindFilter::Matches(const PictureRecord& picture) const
{
    return kinds_.contains(PictureKindName(picture.type, picture.frames));
}

std::vector<PictureRecord> KindFilter::Keep(const std::vector<PictureRecord>& pictures) const
{
    std::vector<PictureRecord> kept;
    std::copy_if(pictures.begin(), pictures.end(), std::back_inserter(kept),
                 [this](const PictureRecord& picture) { return Matches(picture); });
    return kept;
}

} // namespace fotorake
