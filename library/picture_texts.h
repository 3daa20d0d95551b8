#pragma once

#include <cstdint>
#include <string>

namespace fotorake
{

// How a picture's facts read in the lists and the properties dialog.

// Kilobytes rounded up by one whole kilobyte, with thousands commas: 0 → "0KB", 1024 → "2KB",
// 2,000,000 → "1,954KB". A size below 0 (a damaged record) reads as 0.
[[nodiscard]] std::string PictureSizeText(std::int32_t size);
// A stored time as local time, "%Y-%m-%d %H:%M"; empty when it cannot be shown.
[[nodiscard]] std::string PictureTimeText(std::int32_t time);

} // namespace fotorake
