// Everything that touches libwebp: still pictures and the frames of animations.
#include <algorithm>
#include <memory>
#include <vector>
#include <webp/decode.h>
#include <webp/demux.h>

#include "picture/animation_sources.h"
#include "picture/format_decoders.h"
#include "picture/thumbnail_size.h"

namespace fotorake
{

namespace
{
// Lets a unique_ptr free an animation decoder with WebPAnimDecoderDelete, so every early return
// releases it.
struct AnimDecoderDeleter
{
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using AnimDecoderPtr = std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter>;

// The animation decoder composes every frame onto a canvas of its own; the canvas size is checked
// against the limit before it is allocated.
DecodeResult NewAnimDecoder(std::span<const std::uint8_t> data, std::uint64_t maxPixels, AnimDecoderPtr& decoder,
                            WebPAnimInfo& info)
{
    WebPBitstreamFeatures features;
    // Only the header is read here, so the canvas size is known before the animation decoder
    // allocates its canvas.
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK)
        return DecodeResult::Corrupt;
    // A request carrying only the pixel limit lets the shared check be reused by callers that have
    // no full request.
    DecodeRequest limit;
    limit.maxPixels = maxPixels;
    if (!WithinPixelLimit(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height),
                          limit))
        return DecodeResult::TooLarge;
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0)
        return DecodeResult::Unsupported;
    // BGRA is the layout of the kit's bitmaps, so CopyCanvas can copy the decoder's canvas byte
    // for byte; decoding stays on the calling thread.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData webpData{data.data(), data.size()};
    decoder.reset(WebPAnimDecoderNew(&webpData, &options));
    if (decoder == nullptr || WebPAnimDecoderGetInfo(decoder.get(), &info) == 0)
        return DecodeResult::Corrupt;
    return DecodeResult::Ok;
}

// Copies Stride() × Height() bytes in one run, so canvas must already have the animation's canvas
// size before this is called.
void CopyCanvas(const std::uint8_t* pixels, BgraBitmap& canvas)
{
    std::copy(pixels, pixels + canvas.Stride() * static_cast<std::size_t>(canvas.Height()), canvas.Row(0));
}

// Open must succeed before any other member is used; each Advance then composes the next frame
// into canvas_ and wraps to the first frame after the last.
class WebpFrameSource final : public FrameSource
{
public:
    // The bytes are kept in data_ for the object's lifetime because the animation decoder reads
    // from them on every frame.
    explicit WebpFrameSource(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

    DecodeResult Open(std::uint64_t maxPixels)
    {
        WebPAnimInfo info{};
        const DecodeResult result = NewAnimDecoder(data_, maxPixels, decoder_, info);
        if (result != DecodeResult::Ok)
            return result;
        canvas_.Reset(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height));
        // Transparent until the first Advance, so Canvas() has defined pixels even before any
        // frame is drawn.
        canvas_.Fill(0, 0, 0, 0);
        frameCount_ = static_cast<int>(info.frame_count);
        loopCount_ = static_cast<int>(info.loop_count);
        return DecodeResult::Ok;
    }

    int CanvasWidth() const override { return canvas_.Width(); }
    int CanvasHeight() const override { return canvas_.Height(); }
    int FrameCount() const override { return frameCount_; }
    int LoopCount() const override { return loopCount_; }
    const BgraBitmap& Canvas() const override { return canvas_; }
    int FrameIndex() const override { return frameIndex_; }
    int FrameDurationMs() const override { return durationMs_; }

    DecodeResult Advance() override
    {
        // At the end of the animation the decoder starts over, and the index and timestamp go back
        // to their initial values so the replayed first frame gets index 0 and a duration measured
        // from 0.
        if (WebPAnimDecoderHasMoreFrames(decoder_.get()) == 0)
        {
            WebPAnimDecoderReset(decoder_.get());
            frameIndex_ = -1;
            previousTimestamp_ = 0;
        }
        std::uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (WebPAnimDecoderGetNext(decoder_.get(), &pixels, &timestamp) == 0)
            return DecodeResult::Corrupt;
        CopyCanvas(pixels, canvas_);
        ++frameIndex_;
        // Timestamps are where each frame ends, so a frame lasts from its predecessor's end to its own.
        durationMs_ = AnimationDurationMs(static_cast<std::int64_t>(timestamp) - previousTimestamp_);
        previousTimestamp_ = timestamp;
        return DecodeResult::Ok;
    }

private:
    std::vector<std::uint8_t> data_;
    AnimDecoderPtr decoder_;
    BgraBitmap canvas_;
    int frameCount_ = 0;
    int loopCount_ = 0;
    // -1 means no frame has been composed yet; the first Advance makes it 0.
    int frameIndex_ = -1;
    int durationMs_ = 0;
    std::int64_t previousTimestamp_ = 0;
};

// The first frame of an animation, as a still for thumbnails and the viewer's first look.
DecodeResult DecodeFirstFrame(std::span<const std::uint8_t> data, const DecodeRequest& request, DecodedPicture& picture)
{
    AnimDecoderPtr decoder;
    WebPAnimInfo info{};
    const DecodeResult result = NewAnimDecoder(data, request.maxPixels, decoder, info);
    if (result != DecodeResult::Ok)
        return result;
    std::uint8_t* pixels = nullptr;
    int timestamp = 0;
    if (WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp) == 0)
        return DecodeResult::Corrupt;
    // The still has the whole canvas size; no reduced decoding is done for animations, so Shrink
    // does all the scaling.
    picture.bitmap.Reset(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height));
    CopyCanvas(pixels, picture.bitmap);
    picture.fullWidth = picture.bitmap.Width();
    picture.fullHeight = picture.bitmap.Height();
    return DecodeResult::Ok;
}
} // namespace

DecodeResult DecodeWebp(std::span<const std::uint8_t> data, const DecodeRequest& request, DecodedPicture& picture)
{
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0)
        return DecodeResult::Unsupported;
    if (WebPGetFeatures(data.data(), data.size(), &config.input) != VP8_STATUS_OK)
        return DecodeResult::Corrupt;
    const int width = config.input.width;
    const int height = config.input.height;
    if (!WithinPixelLimit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), request))
        return DecodeResult::TooLarge;
    // Animated files take the composed first frame instead of the plain decoding below.
    if (config.input.has_animation != 0)
        return DecodeFirstFrame(data, request, picture);

    // For a thumbnail the decoder's own scaler, which averages, stops at twice the thumbnail's size; the
    // box filter does the last halving as it does for every format.
    int outputWidth = width;
    int outputHeight = height;
    if (request.fitWidth > 0 && request.fitHeight > 0)
    {
        const PictureSize thumb = ThumbnailSize(width, height, request.fitWidth, request.fitHeight);
        // Both sides must be more than halved. Example: 4000 × 3000 fitted into 90 × 90 gives a 90
        // × 67 thumbnail, so the decoder scales to 180 × 134 and the box filter halves that.
        if (2 * thumb.width < width && 2 * thumb.height < height)
        {
            outputWidth = 2 * thumb.width;
            outputHeight = 2 * thumb.height;
            config.options.use_scaling = 1;
            config.options.scaled_width = outputWidth;
            config.options.scaled_height = outputHeight;
            // The in-loop filter smooths block edges a few pixels wide; averaged ten times over and
            // more, they leave no trace, and skipping the filter saves a good part of the decoding.
            config.options.bypass_filtering = 1;
        }
    }
    picture.bitmap.Reset(outputWidth, outputHeight);
    config.output.colorspace = MODE_BGRA;
    // The decoder writes straight into the bitmap's rows at its stride, so no extra copy of the
    // pixels is made.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = picture.bitmap.Row(0);
    config.output.u.RGBA.stride = static_cast<int>(picture.bitmap.Stride());
    config.output.u.RGBA.size = picture.bitmap.Stride() * static_cast<std::size_t>(outputHeight);
    const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    // Called on the failure paths too; with external memory the pixels stay owned by
    // picture.bitmap.
    WebPFreeDecBuffer(&config.output);
    if (status == VP8_STATUS_OUT_OF_MEMORY)
        return DecodeResult::OutOfMemory;
    if (status != VP8_STATUS_OK)
        return DecodeResult::Corrupt;
    // The full size is the original's, not the output's, so callers see the picture's real size
    // even after a reduced decode.
    picture.fullWidth = width;
    picture.fullHeight = height;
    return DecodeResult::Ok;
}

DecodeResult OpenWebpAnimation(std::vector<std::uint8_t> data, std::uint64_t maxPixels,
                               std::unique_ptr<FrameSource>& source)
{
    auto webp = std::make_unique<WebpFrameSource>(std::move(data));
    const DecodeResult result = webp->Open(maxPixels);
    // On failure source is left untouched and only the reason is returned.
    if (result == DecodeResult::Ok)
        source = std::move(webp);
    return result;
}

} // namespace fotorake
