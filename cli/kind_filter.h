#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/picture_record.h"

namespace fotorake
{

// The --kind of `pictures` and `search`: a comma-separated list of kinds as listings name them (jpg,
// png, apng, gif, webp, avif, svg, ...; case ignored). An animated PNG is "apng", a still one "png".
class KindFilter
{
public:
    // nullopt with `error` set when a name is not a kind.
    [[nodiscard]] static std::optional<KindFilter> Parse(std::string_view list, std::string& error);

    [[nodiscard]] bool Matches(const PictureRecord& picture) const;
    // The pictures of the listed kinds, in their order.
    [[nodiscard]] std::vector<PictureRecord> Keep(const std::vector<PictureRecord>& pictures) const;

private:
    std::set<std::string, std::less<>> kinds_; // upper case, as PictureKindName gives them
};

} // namespace fotorake
