// Everything that touches libavif (which decodes with dav1d): stills and image sequences.
#include <algorithm>
#include <avif/avif.h>
#include <memory>
#include <vector>

#include "picture/animation_sources.h"
#include "picture/box_filter.h"
#include "picture/byte_view.h"
#include "picture/format_decoders.h"
#include "picture/header_readers.h"
#include "picture/thumbnail_size.h"

namespace fotorake
{

namespace
{
// A sequence longer than this is not played: a day of frames at 25 a second would not end either.
constexpr std::uint32_t kMaxFrames = 100'000;

struct DecoderDeleter
{
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using DecoderPtr = std::unique_ptr<avifDecoder, DecoderDeleter>;

DecodeResult FromAvif(avifResult result)
{
    switch (result)
    {
    case AVIF_RESULT_OK:
        return DecodeResult::Ok;
    case AVIF_RESULT_OUT_OF_MEMORY:
        return DecodeResult::OutOfMemory;
    case AVIF_RESULT_NO_CODEC_AVAILABLE:
    case AVIF_RESULT_NOT_IMPLEMENTED:
        return DecodeResult::Unsupported;
    default:
        return DecodeResult::Corrupt;
    }
}

// Parses the file with its size checked by the library against our limit before any plane is
// allocated. The data must outlive the decoder.
DecodeResult NewDecoder(std::span<const std::uint8_t> data, std::uint64_t maxPixels, DecoderPtr& decoder)
{
    DecodeRequest limit;
    limit.maxPixels = maxPixels;
    // The library refuses sizes above its own limit only as a parse failure; ours is told apart first.
    HeaderFacts facts;
    if (ReadAvifHeader(ByteView(data), facts) == 0 && !WithinPixelLimit(facts.width, facts.height, limit))
        return DecodeResult::TooLarge;
    decoder.reset(avifDecoderCreate());
    if (decoder == nullptr)
        return DecodeResult::OutOfMemory;
    decoder->maxThreads = 1;
    decoder->imageSizeLimit =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(maxPixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    decoder->imageCountLimit = kMaxFrames;
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    if (const avifResult io = avifDecoderSetIOMemory(decoder.get(), data.data(), data.size()); io != AVIF_RESULT_OK)
        return FromAvif(io);
    const avifResult parsed = avifDecoderParse(decoder.get());
    if (parsed != AVIF_RESULT_OK)
        return parsed == AVIF_RESULT_OUT_OF_MEMORY ? DecodeResult::OutOfMemory : DecodeResult::Corrupt;
    if (!WithinPixelLimit(decoder->image->width, decoder->image->height, limit))
        return DecodeResult::TooLarge;
    return DecodeResult::Ok;
}

// The decoded frame in the bitmap's byte order, 8 bits a channel whatever the file's depth.
DecodeResult ConvertToBgra(const avifImage* image, BgraBitmap& bitmap)
{
    bitmap.Reset(static_cast<int>(image->width), static_cast<int>(image->height));
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.pixels = bitmap.Row(0);
    rgb.rowBytes = static_cast<std::uint32_t>(bitmap.Stride());
    return FromAvif(avifImageYUVToRGB(image, &rgb));
}

// For a thumbnail the picture is converted a band of rows at a time and each row shrunk to the
// thumbnail's width at once, so the full-size bitmap is never allocated: its pages cost more than the
// conversion itself. The fastest chroma upsampling takes each pixel's nearest chroma sample, so bands that
// start on even rows convert exactly as the whole picture would; the box filter averages far more pixels
// than a finer upsampling could shift.
DecodeResult ConvertShrunk(const avifImage* image, int targetWidth, BgraBitmap& bitmap)
{
    constexpr int kBandRows = 64;
    const int width = static_cast<int>(image->width);
    const int height = static_cast<int>(image->height);
    std::unique_ptr<avifImage, void (*)(avifImage*)> view(avifImageCreateEmpty(), avifImageDestroy);
    if (view == nullptr)
        return DecodeResult::OutOfMemory;
    BgraBitmap band;
    band.Reset(width, std::min(kBandRows, height));
    bitmap.Reset(targetWidth, height);
    const RowShrinker shrinker(width, targetWidth);
    for (int top = 0; top < height; top += kBandRows)
    {
        const int rows = std::min(kBandRows, height - top);
        const avifCropRect rect{0, static_cast<std::uint32_t>(top), image->width, static_cast<std::uint32_t>(rows)};
        if (const avifResult viewed = avifImageSetViewRect(view.get(), image, &rect); viewed != AVIF_RESULT_OK)
            return FromAvif(viewed);
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, view.get());
        rgb.format = AVIF_RGB_FORMAT_BGRA;
        rgb.depth = 8;
        rgb.chromaUpsampling = AVIF_CHROMA_UPSAMPLING_FASTEST;
        rgb.pixels = band.Row(0);
        rgb.rowBytes = static_cast<std::uint32_t>(band.Stride());
        if (const avifResult converted = avifImageYUVToRGB(view.get(), &rgb); converted != AVIF_RESULT_OK)
            return FromAvif(converted);
        for (int y = 0; y < rows; ++y)
            shrinker.Shrink(band.Row(y), bitmap.Row(top + y));
    }
    return DecodeResult::Ok;
}

class AvifFrameSource final : public FrameSource
{
public:
    explicit AvifFrameSource(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

    DecodeResult Open(std::uint64_t maxPixels)
    {
        const DecodeResult result = NewDecoder(data_, maxPixels, decoder_);
        if (result != DecodeResult::Ok)
            return result;
        canvas_.Reset(static_cast<int>(decoder_->image->width), static_cast<int>(decoder_->image->height));
        canvas_.Fill(0, 0, 0, 0);
        return DecodeResult::Ok;
    }

    int CanvasWidth() const override { return canvas_.Width(); }
    int CanvasHeight() const override { return canvas_.Height(); }
    int FrameCount() const override { return decoder_->imageCount; }
    // The library does not read a sequence's repetition from its edit list: sequences play forever.
    int LoopCount() const override { return 0; }
    const BgraBitmap& Canvas() const override { return canvas_; }
    int FrameIndex() const override { return decoder_->imageIndex; }
    int FrameDurationMs() const override { return durationMs_; }

    DecodeResult Advance() override
    {
        avifResult next = avifDecoderNextImage(decoder_.get());
        if (next == AVIF_RESULT_NO_IMAGES_REMAINING)
        {
            if (const avifResult reset = avifDecoderReset(decoder_.get()); reset != AVIF_RESULT_OK)
                return FromAvif(reset);
            next = avifDecoderNextImage(decoder_.get());
        }
        if (next != AVIF_RESULT_OK)
            return FromAvif(next);
        // Every frame of a sequence covers the whole picture: no composing, only conversion. A frame
        // whose size differs from the first is refused rather than drawn out of bounds.
        const avifImage* image = decoder_->image;
        if (static_cast<int>(image->width) != canvas_.Width() || static_cast<int>(image->height) != canvas_.Height())
            return DecodeResult::Corrupt;
        const DecodeResult converted = ConvertToBgra(image, canvas_);
        if (converted != DecodeResult::Ok)
            return converted;
        durationMs_ = AnimationDurationMs(static_cast<std::int64_t>(decoder_->imageTiming.duration * 1000.0 + 0.5));
        return DecodeResult::Ok;
    }

private:
    std::vector<std::uint8_t> data_;
    DecoderPtr decoder_;
    BgraBitmap canvas_;
    int durationMs_ = 0;
};
} // namespace

DecodeResult DecodeAvif(std::span<const std::uint8_t> data, const DecodeRequest& request, DecodedPicture& picture)
{
    DecoderPtr decoder;
    const DecodeResult opened = NewDecoder(data, request.maxPixels, decoder);
    if (opened != DecodeResult::Ok)
        return opened;
    if (const avifResult next = avifDecoderNextImage(decoder.get()); next != AVIF_RESULT_OK)
        return FromAvif(next);
    const avifImage* image = decoder->image;
    picture.fullWidth = static_cast<int>(image->width);
    picture.fullHeight = static_cast<int>(image->height);
    if (request.fitWidth > 0 && request.fitHeight > 0)
    {
        const PictureSize thumb =
            ThumbnailSize(picture.fullWidth, picture.fullHeight, request.fitWidth, request.fitHeight);
        if (2 * thumb.width < picture.fullWidth)
            return ConvertShrunk(image, thumb.width, picture.bitmap);
    }
    return ConvertToBgra(image, picture.bitmap);
}

DecodeResult OpenAvifAnimation(std::vector<std::uint8_t> data, std::uint64_t maxPixels,
                               std::unique_ptr<FrameSource>& source)
{
    auto avif = std::make_unique<AvifFrameSource>(std::move(data));
    const DecodeResult result = avif->Open(maxPixels);
    if (result == DecodeResult::Ok)
        source = std::move(avif);
    return result;
}

} // namespace fotorake
