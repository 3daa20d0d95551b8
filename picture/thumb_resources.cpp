#include "picture/thumb_resources.h"

#include "picture/thumb_resource_table.h"

namespace fotorake
{

std::span<const std::uint8_t> ThumbResource(int id)
{
    for (const ThumbResourceEntry& entry : kThumbResourceTable)
    {
        if (entry.id == id)
            return entry.bytes;
    }
    return {};
}

int ThumbResourceForType(int pictureType)
{
    // Picture database type codes 1 "ASF" to 10 "RM", then 11 "WEBP", 12 "AVIF" and 13 "SVG".
    static constexpr int kBadges[] = {0, 338, 345, 346, 347, 349, 348, 350, 351, 352, 353, 356, 357, 358};
    if (pictureType < 0 || pictureType >= static_cast<int>(std::size(kBadges)))
        return 0;
    return kBadges[pictureType];
}

} // namespace fotorake
