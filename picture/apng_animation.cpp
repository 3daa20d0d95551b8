// The frames of an animated PNG. The library we decode PNG with has no animation support, so the
// frame control and frame data chunks are read here and each frame is handed to the still decoder as
// a PNG of its own (the file's header at the frame's size, its palette and colour chunks, the frame's
// data); composing follows the format's dispose and blend rules.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "picture/animation_sources.h"
#include "picture/byte_view.h"
#include "picture/format_decoders.h"

namespace fotorake
{

namespace
{
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kHeaderBytes = 13;
constexpr std::size_t kFrameControlBytes = 26;

enum class Dispose : std::uint8_t
{
    None = 0,
    Background = 1, // the frame's area becomes transparent black
    Previous = 2,   // the frame's area goes back to what it was before the frame
};

struct PngFrame
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int durationMs = 0;
    Dispose dispose = Dispose::None;
    bool blendOver = false;
    std::string data; // the frame's compressed image data, sequence numbers removed
};

void AppendU32BE(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void AppendChunk(std::string& out, std::string_view type, std::string_view data)
{
    AppendU32BE(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.append(type);
    out.append(data);
    const auto* checked = reinterpret_cast<const Bytef*>(out.data() + typeAt);
    AppendU32BE(out, static_cast<std::uint32_t>(crc32(0, checked, static_cast<uInt>(4 + data.size()))));
}

ByteView ViewOf(std::string_view bytes)
{
    return ByteView({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Source-over composing of straight (not premultiplied) colours.
void BlendOver(const std::uint8_t* source, std::uint8_t* target)
{
    const unsigned sourceAlpha = source[3];
    if (sourceAlpha == 255)
    {
        std::memcpy(target, source, 4);
        return;
    }
    if (sourceAlpha == 0)
        return;
    const unsigned targetPart = target[3] * (255 - sourceAlpha) / 255;
    const unsigned alpha = sourceAlpha + targetPart;
    for (int c = 0; c < 3; ++c)
        target[c] = static_cast<std::uint8_t>((source[c] * sourceAlpha + target[c] * targetPart) / alpha);
    target[3] = static_cast<std::uint8_t>(alpha);
}

class PngFrameSource final : public FrameSource
{
public:
    explicit PngFrameSource(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

    DecodeResult Open(std::uint64_t maxPixels)
    {
        limit_.maxPixels = maxPixels;
        const DecodeResult read = ReadChunks();
        if (read != DecodeResult::Ok)
            return read;
        if (!WithinPixelLimit(static_cast<std::uint64_t>(width_), static_cast<std::uint64_t>(height_), limit_))
            return DecodeResult::TooLarge;
        canvas_.Reset(width_, height_);
        canvas_.Fill(0, 0, 0, 0);
        return DecodeResult::Ok;
    }

    int CanvasWidth() const override { return canvas_.Width(); }
    int CanvasHeight() const override { return canvas_.Height(); }
    int FrameCount() const override { return static_cast<int>(frames_.size()); }
    int LoopCount() const override { return loops_; }
    const BgraBitmap& Canvas() const override { return canvas_; }
    int FrameIndex() const override { return frameIndex_; }
    int FrameDurationMs() const override
    {
        return frameIndex_ >= 0 ? frames_[static_cast<std::size_t>(frameIndex_)].durationMs : 0;
    }

    DecodeResult Advance() override
    {
        const std::size_t next = frameIndex_ + 1 < FrameCount() ? static_cast<std::size_t>(frameIndex_ + 1) : 0;
        if (next == 0)
            canvas_.Fill(0, 0, 0, 0);
        else
            DisposeOf(frames_[next - 1]);
        const PngFrame& frame = frames_[next];
        DecodedPicture decoded;
        const std::string png = FramePng(frame);
        const DecodeResult result =
            DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, limit_, decoded);
        if (result != DecodeResult::Ok)
            return result;
        if (decoded.bitmap.Width() != frame.width || decoded.bitmap.Height() != frame.height)
            return DecodeResult::Corrupt;
        if (frame.dispose == Dispose::Previous)
            SaveArea(frame);
        for (int y = 0; y < frame.height; ++y)
        {
            const std::uint8_t* source = decoded.bitmap.Row(y);
            std::uint8_t* target = canvas_.Pixel(frame.left, frame.top + y);
            if (!frame.blendOver)
                std::memcpy(target, source, static_cast<std::size_t>(frame.width) * 4);
            else
                for (int x = 0; x < frame.width; ++x)
                    BlendOver(source + 4 * x, target + 4 * x);
        }
        frameIndex_ = static_cast<int>(next);
        return DecodeResult::Ok;
    }

private:
    // Walks the chunks once: the header, the chunks every frame shares, the animation control and
    // each frame's control and data. Frames lying outside the canvas make the file unplayable.
    DecodeResult ReadChunks()
    {
        const ByteView data(data_);
        if (!data.Has(0, kSignatureBytes + 8 + kHeaderBytes) ||
            std::memcmp(data.At(0), "\x89PNG\r\n\x1a\n", kSignatureBytes) != 0 ||
            std::memcmp(data.At(kSignatureBytes + 4), "IHDR", 4) != 0)
            return DecodeResult::Unsupported;
        header_.assign(reinterpret_cast<const char*>(data.At(kSignatureBytes + 8)), kHeaderBytes);
        width_ = static_cast<int>(std::min<std::uint32_t>(data.U32BE(kSignatureBytes + 8), 0x7FFFFFFF));
        height_ = static_cast<int>(std::min<std::uint32_t>(data.U32BE(kSignatureBytes + 12), 0x7FFFFFFF));

        bool animated = false;
        bool seenImageData = false;
        PngFrame* current = nullptr;
        std::size_t position = kSignatureBytes;
        while (data.Has(position, 12))
        {
            const std::uint32_t length = data.U32BE(position);
            const std::string_view type(reinterpret_cast<const char*>(data.At(position + 4)), 4);
            if (!data.Has(position + 8, static_cast<std::size_t>(length) + 4))
                break; // a cut file plays the frames it holds whole
            const std::string_view body(reinterpret_cast<const char*>(data.At(position + 8)), length);
            position += 12 + static_cast<std::size_t>(length);
            if (type == "IEND")
                break;
            if (type == "acTL" && !seenImageData && length >= 8)
            {
                animated = true;
                loops_ = static_cast<int>(std::min<std::uint32_t>(ViewOf(body).U32BE(4), 0x7FFFFFFF));
            }
            else if (type == "fcTL" && animated)
            {
                if (length < kFrameControlBytes)
                    return DecodeResult::Corrupt;
                if (frames_.size() >= kMaxFrames)
                    break;
                frames_.push_back(ReadFrameControl(ViewOf(body)));
                current = &frames_.back();
                if (!InsideCanvas(*current))
                    return DecodeResult::Corrupt;
            }
            else if (type == "IDAT")
            {
                // Without a frame control before it, the default image is no frame of the animation.
                if (!animated && !seenImageData)
                {
                    frames_.push_back({0, 0, width_, height_, AnimationDurationMs(0), Dispose::None, false, {}});
                    current = &frames_.back();
                }
                seenImageData = true;
                if (current != nullptr)
                    current->data.append(body);
            }
            else if (type == "fdAT" && animated && current != nullptr && length >= 4)
                current->data.append(body.substr(4));
            else if (!seenImageData && type != "IHDR" && type != "acTL" && type != "fcTL")
                AppendChunk(shared_, type, body);
        }
        std::erase_if(frames_, [](const PngFrame& frame) { return frame.data.empty(); });
        if (frames_.empty())
            return DecodeResult::Corrupt;
        // The first frame has nothing before it to go back to.
        if (frames_.front().dispose == Dispose::Previous)
            frames_.front().dispose = Dispose::Background;
        return DecodeResult::Ok;
    }

    static PngFrame ReadFrameControl(ByteView control)
    {
        PngFrame frame;
        const auto side = [](std::uint32_t value)
        { return static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF)); };
        frame.width = side(control.U32BE(4));
        frame.height = side(control.U32BE(8));
        frame.left = side(control.U32BE(12));
        frame.top = side(control.U32BE(16));
        const std::uint32_t numerator = control.U16BE(20);
        const std::uint32_t denominator = control.U16BE(22) != 0 ? control.U16BE(22) : 100; // 0 means hundredths
        frame.durationMs = AnimationDurationMs(std::int64_t{numerator} * 1000 / denominator);
        frame.dispose = control.U8(24) <= 2 ? static_cast<Dispose>(control.U8(24)) : Dispose::None;
        frame.blendOver = control.U8(25) == 1;
        return frame;
    }

    bool InsideCanvas(const PngFrame& frame) const
    {
        return frame.width > 0 && frame.height > 0 && std::int64_t{frame.left} + frame.width <= width_ &&
               std::int64_t{frame.top} + frame.height <= height_;
    }

    // The frame alone as a PNG the still decoder reads.
    std::string FramePng(const PngFrame& frame) const
    {
        std::string header = header_;
        for (int i = 0; i < 4; ++i)
        {
            header[static_cast<std::size_t>(i)] = static_cast<char>((frame.width >> (24 - 8 * i)) & 0xFF);
            header[static_cast<std::size_t>(4 + i)] = static_cast<char>((frame.height >> (24 - 8 * i)) & 0xFF);
        }
        std::string png("\x89PNG\r\n\x1a\n", kSignatureBytes);
        AppendChunk(png, "IHDR", header);
        png += shared_;
        AppendChunk(png, "IDAT", frame.data);
        AppendChunk(png, "IEND", {});
        return png;
    }

    void DisposeOf(const PngFrame& frame)
    {
        for (int y = 0; y < frame.height; ++y)
        {
            std::uint8_t* row = canvas_.Pixel(frame.left, frame.top + y);
            const std::size_t bytes = static_cast<std::size_t>(frame.width) * 4;
            if (frame.dispose == Dispose::Background)
                std::memset(row, 0, bytes);
            else if (frame.dispose == Dispose::Previous)
                std::memcpy(row, saved_.Row(y), bytes);
        }
    }

    void SaveArea(const PngFrame& frame)
    {
        saved_.Reset(frame.width, frame.height);
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(saved_.Row(y), canvas_.Pixel(frame.left, frame.top + y),
                        static_cast<std::size_t>(frame.width) * 4);
    }

    // More frames than this are not played; each needs a control chunk, so only a hostile file has them.
    static constexpr std::size_t kMaxFrames = 100'000;

    std::vector<std::uint8_t> data_;
    DecodeRequest limit_;
    std::string header_; // the file's IHDR data
    std::string shared_; // the chunks before the image data that every frame needs, as chunks
    std::vector<PngFrame> frames_;
    int width_ = 0;
    int height_ = 0;
    int loops_ = 0;
    int frameIndex_ = -1;
    BgraBitmap canvas_;
    BgraBitmap saved_; // the area under a frame that goes back after it
};
} // namespace

DecodeResult OpenPngAnimation(std::vector<std::uint8_t> data, std::uint64_t maxPixels,
                              std::unique_ptr<FrameSource>& source)
{
    auto png = std::make_unique<PngFrameSource>(std::move(data));
    const DecodeResult result = png->Open(maxPixels);
    if (result == DecodeResult::Ok)
        source = std::move(png);
    return result;
}

} // namespace fotorake
