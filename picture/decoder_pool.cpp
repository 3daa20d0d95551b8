/*
 * Decodes one picture in a helper taken from the pool and handed back as soon as it has answered,
 * dead or alive. The helper pool is built from the options and the three messages it may report.
 */
#include "picture/decoder_pool.h"

#include "platform/user_text.h"

namespace fotorake
{

DecoderPool::DecoderPool(DecoderPoolOptions options, Reporter report)
    : options_(std::move(options)),
      helpers_(options_.program, options_.maxHelpers, options_.startTimeout,
               {user_text::kDecodersUnfiltered, user_text::kDecoderStopped, user_text::kNoDecoder}, std::move(report))
{
}

DecoderPool::~DecoderPool() = default;

DecodeResult DecoderPool::Decode(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                 DecodedPicture& picture)
{
    // Sizes are cleared up front and the bitmap on each failure path, so a failed decode leaves an
    // empty picture.
    picture.fullWidth = picture.fullHeight = 0;
    auto helper = Acquire();
    if (helper == nullptr)
    {
        picture.bitmap.Reset(0, 0);
        return DecodeResult::Unsupported;
    }
    const DecoderRequest asked{DecoderRequestKind::Still, request, data.size()};
    const auto answer = helper->Ask(asked, data, request.maxPixels, picture.bitmap, options_.wait);
    Release(std::move(helper));
    // No answer means the helper died or fell out of step and is reported as HelperDied; otherwise
    // the helper's own result is passed on.
    if (!answer || answer->result != DecodeResult::Ok)
    {
        picture.bitmap.Reset(0, 0);
        return answer ? answer->result : DecodeResult::HelperDied;
    }
    picture.fullWidth = answer->fullWidth;
    picture.fullHeight = answer->fullHeight;
    return DecodeResult::Ok;
}

} // namespace fotorake
