/*
 * Plays an animation that a helper process from a DecoderPool decodes. OpenConfinedAnimation sends
 * the whole file with an OpenAnimation request, and on success wraps the helper in a FrameSource;
 * each Advance then asks it for one NextFrame. The canvas size and the frame and loop counts come
 * from the open answer and stay fixed. The helper returns to the pool when opening fails or when
 * the source is destroyed.
 */
#include "picture/confined_animation.h"

namespace fotorake
{

namespace
{
class ConfinedAnimation final : public FrameSource
{
public:
    ConfinedAnimation(DecoderPool& pool, std::unique_ptr<DecoderProcess> helper, std::uint64_t maxPixels)
        : pool_(pool), helper_(std::move(helper)), maxPixels_(maxPixels)
    {
    }
    // Returns the helper to the pool even after Advance has killed it.
    ~ConfinedAnimation() override { pool_.Release(std::move(helper_)); }
    ConfinedAnimation(const ConfinedAnimation&) = delete;
    ConfinedAnimation& operator=(const ConfinedAnimation&) = delete;

    // The answer to OpenAnimation: the canvas's size, the frame count and the loop count.
    void Opened(const DecoderAnswerHeader& answer)
    {
        width_ = answer.fullWidth;
        height_ = answer.fullHeight;
        frameCount_ = answer.first;
        loopCount_ = answer.second;
    }

    [[nodiscard]] int CanvasWidth() const override { return width_; }
    [[nodiscard]] int CanvasHeight() const override { return height_; }
    [[nodiscard]] int FrameCount() const override { return frameCount_; }
    [[nodiscard]] int LoopCount() const override { return loopCount_; }
    [[nodiscard]] const BgraBitmap& Canvas() const override { return canvas_; }
    [[nodiscard]] int FrameIndex() const override { return frameIndex_; }
    [[nodiscard]] int FrameDurationMs() const override { return durationMs_; }

    [[nodiscard]] DecodeResult Advance() override
    {
        // A helper whose Pid is not positive counts as gone.
        if (helper_->Pid() <= 0)
            return DecodeResult::HelperDied;
        // The frame arrives beside the canvas, so that a failure leaves the last good frame in place.
        const auto answer = helper_->Ask({DecoderRequestKind::NextFrame, {0, 0, maxPixels_}, 0}, {}, maxPixels_,
                                         incoming_, pool_.Options().wait);
        if (!answer)
            return DecodeResult::HelperDied;
        if (answer->result != DecodeResult::Ok)
            return answer->result;
        // A frame whose size differs from the size given by the open answer kills the helper and
        // is reported as HelperDied.
        if (incoming_.Width() != width_ || incoming_.Height() != height_)
        {
            helper_->Kill();
            return DecodeResult::HelperDied;
        }
        // The old canvas becomes the buffer the next frame is read into.
        std::swap(canvas_, incoming_);
        frameIndex_ = answer->first;
        durationMs_ = answer->second;
        return DecodeResult::Ok;
    }

private:
    DecoderPool& pool_;
    std::unique_ptr<DecoderProcess> helper_;
    const std::uint64_t maxPixels_;
    BgraBitmap canvas_;
    BgraBitmap incoming_;
    int width_ = 0;
    int height_ = 0;
    int frameCount_ = 0;
    int loopCount_ = 0;
    int frameIndex_ = 0;
    int durationMs_ = 0;
};
} // namespace

DecodeResult OpenConfinedAnimation(std::span<const std::uint8_t> data, std::uint64_t maxPixels, DecoderPool& pool,
                                   std::unique_ptr<FrameSource>& source)
{
    source.reset();
    auto helper = pool.Acquire();
    // With no helper available, the format counts as Unsupported.
    if (helper == nullptr)
        return DecodeResult::Unsupported;
    BgraBitmap none;
    const auto answer = helper->Ask({DecoderRequestKind::OpenAnimation, {0, 0, maxPixels}, data.size()}, data, 0, none,
                                    pool.Options().wait);
    if (!answer || answer->result != DecodeResult::Ok)
    {
        pool.Release(std::move(helper));
        // No answer at all is reported as HelperDied; in either case the helper goes back to the
        // pool.
        return answer ? answer->result : DecodeResult::HelperDied;
    }
    auto animation = std::make_unique<ConfinedAnimation>(pool, std::move(helper), maxPixels);
    // The sizes and counts are set before the caller can first read them.
    animation->Opened(*answer);
    source = std::move(animation);
    return DecodeResult::Ok;
}

} // namespace fotorake
