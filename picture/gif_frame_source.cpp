// GIF as a frame source: the frames GifAnimation reads, composed by GifComposer onto a transparent
// background as the other formats' canvases are.
#include <cstring>

#include "picture/animation_sources.h"
#include "picture/byte_view.h"
#include "picture/gif_animation.h"
#include "picture/gif_composer.h"

namespace fotorake
{

namespace
{
// The repetitions of the NETSCAPE2.0 application extension; 0 (forever) when the file has none, since
// GIFs have always looped here.
int ReadLoopCount(std::span<const std::uint8_t> bytes)
{
    // The application extension's opening bytes are found by plain text search over the whole
    // file; the two bytes right after them are the count, little-endian.
    static constexpr std::string_view kLoopBlock = "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t at = text.find(kLoopBlock);
    const ByteView data(bytes);
    // A signature that ends less than two bytes before the end of the file also counts as looping
    // forever.
    if (at == std::string_view::npos || !data.Has(at + kLoopBlock.size(), 2))
        return 0;
    return data.U16LE(at + kLoopBlock.size());
}

// The composer is made on the first Advance, so until then Canvas is the empty bitmap, FrameIndex
// is -1 and FrameDurationMs is 0.
class GifFrameSource final : public FrameSource
{
public:
    explicit GifFrameSource(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

    DecodeResult Open(std::uint64_t maxPixels)
    {
        const DecodeResult result = animation_.Load(data_, maxPixels);
        if (result != DecodeResult::Ok)
            return result;
        loops_ = ReadLoopCount(data_);
        return DecodeResult::Ok;
    }

    int CanvasWidth() const override { return animation_.ScreenWidth(); }
    int CanvasHeight() const override { return animation_.ScreenHeight(); }
    int FrameCount() const override { return static_cast<int>(animation_.Frames().size()); }
    int LoopCount() const override { return loops_; }
    const BgraBitmap& Canvas() const override { return composer_ ? composer_->Surface() : empty_; }
    int FrameIndex() const override { return composer_ ? composer_->FrameIndex() : -1; }
    int FrameDurationMs() const override { return composer_ ? composer_->FrameDurationMs() : 0; }

    // The first call builds the composer, which draws frame 0; each later call steps to the next
    // frame.
    DecodeResult Advance() override
    {
        if (composer_ == nullptr)
            composer_ = std::make_unique<GifComposer>(animation_, GifComposer::Colour{0, 0, 0, 0});
        else
            composer_->Advance();
        return DecodeResult::Ok;
    }

private:
    std::vector<std::uint8_t> data_;
    // Declared before composer_, so it is destroyed after the composer that holds a reference to
    // it.
    GifAnimation animation_;
    std::unique_ptr<GifComposer> composer_;
    BgraBitmap empty_;
    int loops_ = 0;
};
} // namespace

DecodeResult OpenGifAnimation(std::vector<std::uint8_t> data, std::uint64_t maxPixels,
                              std::unique_ptr<FrameSource>& source)
{
    auto gif = std::make_unique<GifFrameSource>(std::move(data));
    const DecodeResult result = gif->Open(maxPixels);
    // On failure the caller's source is left as it was, and the half-opened object is freed.
    if (result == DecodeResult::Ok)
        source = std::move(gif);
    return result;
}

} // namespace fotorake
