#pragma once

#include <cstdint>
#include <span>

#include "picture/decoded_picture.h"

namespace fotorake
{

// One decoder per format, each wrapping its library (or our own reader) in one source file. The picture
// decoder picks one by the data's signature; each checks the pixel limit before it allocates pixels.
[[nodiscard]] DecodeResult DecodeJpeg(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                      DecodedPicture& picture);
[[nodiscard]] DecodeResult DecodePng(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                     DecodedPicture& picture);
[[nodiscard]] DecodeResult DecodeGif(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                     DecodedPicture& picture);
[[nodiscard]] DecodeResult DecodeTiff(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                      DecodedPicture& picture);
[[nodiscard]] DecodeResult DecodeBmp(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                     DecodedPicture& picture);
[[nodiscard]] DecodeResult DecodePcx(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                     DecodedPicture& picture);
[[nodiscard]] DecodeResult DecodeWebp(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                      DecodedPicture& picture);
[[nodiscard]] DecodeResult DecodeAvif(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                      DecodedPicture& picture);
// Renders the drawing at its stated size, or straight at the thumbnail's size when the request has a fit box.
[[nodiscard]] DecodeResult DecodeSvg(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                     DecodedPicture& picture);

} // namespace fotorake
