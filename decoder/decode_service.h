#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "picture/animation.h"
#include "picture/decoder_protocol.h"
#include "picture/picture_decoder.h"

namespace fotorake
{

// What fotorake-decoder does with one request: the only place where outside bytes reach the third-party
// decoders. The helper calls it for each request it reads; the fuzz targets call it in-process. One
// service holds at most one open animation, which a later OpenAnimation or Still request replaces.
class DecodeService
{
public:
    // The answer to `request`, whose picture bytes are `data`; the pixels it announces are Pixels()'s.
    [[nodiscard]] DecoderAnswerHeader Serve(const DecoderRequest& request, std::span<const std::uint8_t> data);
    // The pixels of the last answer: width * height * 4 bytes, valid until the next request.
    [[nodiscard]] std::span<const std::uint8_t> Pixels() const { return pixels_; }

private:
    [[nodiscard]] DecoderAnswerHeader Still(const DecoderRequest& request, std::span<const std::uint8_t> data);
    [[nodiscard]] DecoderAnswerHeader Open(const DecoderRequest& request, std::span<const std::uint8_t> data);
    [[nodiscard]] DecoderAnswerHeader NextFrame();
    void Show(const BgraBitmap& bitmap, DecoderAnswerHeader& answer);

    PictureDecoder decoder_;
    DecodedPicture picture_;
    std::unique_ptr<FrameSource> animation_;
    std::span<const std::uint8_t> pixels_;
};

} // namespace fotorake
