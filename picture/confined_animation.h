#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "picture/animation.h"
#include "picture/decoder_pool.h"

namespace fotorake
{

// Opens an animation as OpenAnimation does, with its frames composed in a helper of `pool` that it keeps
// until the source goes (the source must go before the pool). A helper that dies on a frame is a failed
// Advance (HelperDied), and the canvas keeps the last good frame.
[[nodiscard]] DecodeResult OpenConfinedAnimation(std::span<const std::uint8_t> data, std::uint64_t maxPixels,
                                                 DecoderPool& pool, std::unique_ptr<FrameSource>& source);

} // namespace fotorake
