#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "picture/animation.h"

namespace fotorake
{

// The frame source of each animated format, each beside its format's decoder. The data is moved into
// the source, which reads from it for as long as it lives.
[[nodiscard]] DecodeResult OpenGifAnimation(std::vector<std::uint8_t> data, std::uint64_t maxPixels,
                                            std::unique_ptr<FrameSource>& source);
[[nodiscard]] DecodeResult OpenWebpAnimation(std::vector<std::uint8_t> data, std::uint64_t maxPixels,
                                             std::unique_ptr<FrameSource>& source);
[[nodiscard]] DecodeResult OpenAvifAnimation(std::vector<std::uint8_t> data, std::uint64_t maxPixels,
                                             std::unique_ptr<FrameSource>& source);
[[nodiscard]] DecodeResult OpenPngAnimation(std::vector<std::uint8_t> data, std::uint64_t maxPixels,
                                            std::unique_ptr<FrameSource>& source);

} // namespace fotorake
