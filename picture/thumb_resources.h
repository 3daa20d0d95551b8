#pragma once

#include <cstdint>
#include <span>

namespace fotorake
{

// The placeholder badges the program carries, one per picture type, by resource identifier (338 and
// 345 to 359). Empty for an unknown identifier.
[[nodiscard]] std::span<const std::uint8_t> ThumbResource(int id);

// Identifiers of the badges by picture type code of the picture database (1 "ASF" ... 13 "SVG"); 0 when
// the type has none.
[[nodiscard]] int ThumbResourceForType(int pictureType);
// The badge of a PNG of more than one frame.
inline constexpr int kApngBadgeResource = 359;

} // namespace fotorake
