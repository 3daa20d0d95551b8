/*
 * Sends each decoder request to one of three paths: decoding a still, opening an animation, or
 * stepping to its next frame. It then points pixels_ at the bitmap the answer describes. Still and
 * Open each clear the other's state, so only one picture's memory is held at a time. NextFrame
 * needs an animation opened earlier.
 */
#include "decoder/decode_service.h"

namespace fotorake
{

DecoderAnswerHeader DecodeService::Serve(const DecoderRequest& request, std::span<const std::uint8_t> data)
{
    // Cleared first, so a failed request never leaves Pixels() pointing at an earlier bitmap.
    pixels_ = {};
    switch (request.kind)
    {
    case DecoderRequestKind::Still:
        return Still(request, data);
    case DecoderRequestKind::OpenAnimation:
        return Open(request, data);
    case DecoderRequestKind::NextFrame:
        return NextFrame();
    }
    // A kind outside the enum's three values is answered with Unsupported.
    return {DecodeResult::Unsupported};
}

DecoderAnswerHeader DecodeService::Still(const DecoderRequest& request, std::span<const std::uint8_t> data)
{
    // A still picture ends the animation: only one picture's memory is held at a time.
    animation_.reset();
    DecoderAnswerHeader answer;
    answer.result = decoder_.DecodeMemory(data, request.decode, picture_);
    if (answer.result != DecodeResult::Ok)
        return answer;
    answer.fullWidth = picture_.fullWidth;
    answer.fullHeight = picture_.fullHeight;
    Show(picture_.bitmap, answer);
    return answer;
}

DecoderAnswerHeader DecodeService::Open(const DecoderRequest& request, std::span<const std::uint8_t> data)
{
    // Dropping the still picture frees its bitmap before the animation is opened.
    picture_ = {};
    DecoderAnswerHeader answer;
    answer.result = OpenAnimation(data, request.decode.maxPixels, animation_);
    if (answer.result != DecodeResult::Ok)
        return answer;
    answer.fullWidth = animation_->CanvasWidth();
    answer.fullHeight = animation_->CanvasHeight();
    // After an open, first carries the frame count and second the loop count; after NextFrame they
    // carry the frame index and its duration in milliseconds.
    answer.first = animation_->FrameCount();
    answer.second = animation_->LoopCount();
    return answer;
}

DecoderAnswerHeader DecodeService::NextFrame()
{
    DecoderAnswerHeader answer;
    // A frame asked for before any animation is open, or after a still request has replaced it,
    // gets Unsupported.
    if (animation_ == nullptr)
        return {DecodeResult::Unsupported};
    answer.result = animation_->Advance();
    if (answer.result != DecodeResult::Ok)
        return answer;
    answer.fullWidth = animation_->CanvasWidth();
    answer.fullHeight = animation_->CanvasHeight();
    answer.first = animation_->FrameIndex();
    answer.second = animation_->FrameDurationMs();
    Show(animation_->Canvas(), answer);
    return answer;
}

void DecodeService::Show(const BgraBitmap& bitmap, DecoderAnswerHeader& answer)
{
    answer.width = bitmap.Width();
    answer.height = bitmap.Height();
    // The span borrows the bitmap's bytes, so it is valid only while picture_ or animation_ still
    // holds that bitmap, which lasts until the next request.
    pixels_ = {bitmap.Bytes().data(), answer.PixelBytes()};
}

} // namespace fotorake
