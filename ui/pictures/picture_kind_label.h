#pragma once

#include <cstdint>

#include <QString>

namespace fotorake
{

// The kind a picture view and Properties show for a record: the classic kinds by their code's name, today's
// by the names their users know ("WebP", "AVIF", "APNG", "SVG"), an animated WebP or AVIF as an animation.
[[nodiscard]] QString PictureKindLabel(std::uint8_t type, std::uint8_t frames);
// Whether the record's frame count is worth showing: the kinds whose animations the player plays.
[[nodiscard]] bool ShowsFrameCount(std::uint8_t type, std::uint8_t frames);

} // namespace fotorake
