#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "decoder/decode_service.h"
#include "picture/box_filter.h"
#include "picture/jpeg_encoder.h"
#include "picture/picture_decoder.h"
#include "picture/thumbnail_size.h"

namespace fotorake
{

// Outside bytes of one format through what fotorake-decoder does with a request, then the rest of the
// thumbnail pipeline over the pixels it answers. Bytes of another format are passed over, so that each
// target stays on its decoder. The pixel limit is lowered so that each run stays fast: a few header bytes
// can claim a picture that fills the whole limit, and its bitmap and box filter then cost more than the
// decoding; the limit logic is the same at any value.
inline int FuzzDecoder(PictureFormat format, const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (DetectPictureFormat(bytes) != format)
        return 0;
    DecoderRequest request{DecoderRequestKind::Still, {}, size};
    request.decode.maxPixels = 1u << 20;
    if (size % 2 == 1) // half the runs ask for a thumbnail, which lets JPEG decode at a reduced scale
    {
        request.decode.fitWidth = 90;
        request.decode.fitHeight = 80;
    }
    DecodeService service;
    DecoderAnswerHeader answer;
    try
    {
        answer = service.Serve(request, bytes);
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    // What the helper would send must pass the client's own check of it.
    if (!DecodeDecoderAnswer(EncodeDecoderAnswer(answer), request.decode.maxPixels) ||
        service.Pixels().size() != answer.PixelBytes())
        __builtin_trap();
    if (answer.result != DecodeResult::Ok)
        return 0;
    if (answer.width == 0 || answer.height == 0 || answer.width > answer.fullWidth ||
        answer.height > answer.fullHeight ||
        static_cast<std::uint64_t>(answer.fullWidth) * static_cast<std::uint64_t>(answer.fullHeight) >
            request.decode.maxPixels)
        __builtin_trap();
    BgraBitmap answered;
    answered.Reset(answer.width, answer.height);
    std::copy(service.Pixels().begin(), service.Pixels().end(), answered.Row(0));
    const PictureSize size90 = ThumbnailSize(answer.fullWidth, answer.fullHeight, 90, 80);
    BgraBitmap thumb;
    BoxResize(answered, size90.width, size90.height, thumb);
    std::vector<std::uint8_t> stream;
    if (EncodeJpeg(thumb, stream) && stream.size() > kThumbnailStreamCapacity)
        __builtin_trap();
    return 0;
}

} // namespace fotorake
