// The GIF's block structure is walked here; each frame is cut out as a GIF file of its own and handed to
// the still decoder, so that giflib's reading lives in one place and a frame it finds faulty costs only
// that frame.
#include "picture/gif_animation.h"

#include <algorithm>
#include <new>
#include <string>

#include "picture/byte_view.h"
#include "picture/format_decoders.h"

namespace fotorake
{

namespace
{
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::size_t kScreenEnd = 13; // signature, version and logical screen descriptor
constexpr std::size_t kImageDescriptorSize = 10;

std::size_t ColourTableBytes(std::uint8_t flags)
{
    return (flags & 0x80) != 0 ? 3 * (std::size_t{2} << (flags & 0x07)) : 0;
}

// The offset after a chain of sub-blocks, or 0 when the data ends inside it.
std::size_t SkipSubBlocks(const ByteView& data, std::size_t offset)
{
    while (data.Has(offset, 1))
    {
        const std::uint8_t length = data.U8(offset);
        offset += 1 + length;
        if (length == 0)
            return offset;
    }
    return 0;
}

struct FrameBlocks
{
    std::size_t controlStart = 0; // the graphic control extension, when there is one
    std::size_t controlEnd = 0;
    std::size_t imageStart = 0; // image descriptor to the end of the image data
    std::size_t imageEnd = 0;
};

void PutU16(std::string& bytes, std::size_t offset, int value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// The frame alone as a GIF: the screen is the frame's rectangle, the frame at its origin.
std::string CutOutFrame(const ByteView& data, std::size_t globalTableEnd, const FrameBlocks& blocks, int width,
                        int height)
{
    const auto span = [&](std::size_t from, std::size_t to)
    { return std::string(reinterpret_cast<const char*>(data.At(from)), to - from); };
    std::string frame = span(0, globalTableEnd);
    PutU16(frame, 6, width);
    PutU16(frame, 8, height);
    if (blocks.controlEnd > blocks.controlStart)
        frame += span(blocks.controlStart, blocks.controlEnd);
    const std::size_t descriptor = frame.size();
    frame += span(blocks.imageStart, blocks.imageEnd);
    PutU16(frame, descriptor + 1, 0);
    PutU16(frame, descriptor + 3, 0);
    frame += static_cast<char>(kTrailer);
    return frame;
}
} // namespace

DecodeResult GifAnimation::Load(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels)
{
    screenWidth_ = screenHeight_ = 0;
    frames_.clear();
    const ByteView data(bytes);
    if (!data.Has(0, kScreenEnd))
        return DecodeResult::Unsupported;
    const std::string_view signature(reinterpret_cast<const char*>(data.At(0)), 6);
    if (signature != "GIF87a" && signature != "GIF89a")
        return DecodeResult::Unsupported;
    int screenWidth = data.U16LE(6);
    int screenHeight = data.U16LE(8);
    DecodeRequest request;
    request.maxPixels = maxPixels;
    // A screen side of 0 (written by some encoders) takes the frames' extent, checked once it is known.
    if (screenWidth > 0 && screenHeight > 0 &&
        !WithinPixelLimit(static_cast<std::uint64_t>(screenWidth), static_cast<std::uint64_t>(screenHeight), request))
        return DecodeResult::TooLarge;
    const std::size_t globalTableEnd = kScreenEnd + ColourTableBytes(data.U8(10));
    if (!data.Has(0, globalTableEnd))
        return DecodeResult::Corrupt;

    // First the blocks of every frame, so that the frames' total is refused before anything is decoded.
    std::vector<FrameBlocks> blocks;
    std::uint64_t totalPixels = 0;
    FrameBlocks pending;
    std::size_t offset = globalTableEnd;
    while (data.Has(offset, 1) && data.U8(offset) != kTrailer)
    {
        const std::uint8_t introducer = data.U8(offset);
        if (introducer == kExtensionIntroducer && data.Has(offset, 2))
        {
            const std::size_t end = SkipSubBlocks(data, offset + 2);
            if (end == 0)
                break;
            if (data.U8(offset + 1) == kGraphicControlLabel)
                pending = {offset, end, 0, 0};
            offset = end;
        }
        else if (introducer == kImageSeparator && data.Has(offset, kImageDescriptorSize))
        {
            const std::size_t tableEnd =
                offset + kImageDescriptorSize + ColourTableBytes(data.U8(offset + kImageDescriptorSize - 1));
            // The minimum code size byte comes before the image data's sub-blocks.
            const std::size_t end = data.Has(tableEnd, 1) ? SkipSubBlocks(data, tableEnd + 1) : 0;
            if (end == 0)
                break;
            totalPixels += std::uint64_t{data.U16LE(offset + 5)} * data.U16LE(offset + 7);
            if (totalPixels > maxPixels)
                return DecodeResult::TooLarge;
            pending.imageStart = offset;
            pending.imageEnd = end;
            blocks.push_back(pending);
            pending = {};
            offset = end;
        }
        else
            break; // garbage or truncation ends the animation; the frames before it still play
    }

    try
    {
        int extentWidth = 0;
        int extentHeight = 0;
        for (const FrameBlocks& frameBlocks : blocks)
        {
            GifFrame frame;
            frame.left = data.U16LE(frameBlocks.imageStart + 1);
            frame.top = data.U16LE(frameBlocks.imageStart + 3);
            const int width = data.U16LE(frameBlocks.imageStart + 5);
            const int height = data.U16LE(frameBlocks.imageStart + 7);
            if (frameBlocks.controlEnd - frameBlocks.controlStart >= 8 && data.U8(frameBlocks.controlStart + 2) >= 4)
            {
                const std::uint8_t flags = data.U8(frameBlocks.controlStart + 3);
                frame.disposal = (flags >> 2) & 0x07;
                frame.delay = data.U16LE(frameBlocks.controlStart + 4);
                if ((flags & 0x01) != 0)
                    frame.transparentIndex = data.U8(frameBlocks.controlStart + 6);
            }
            const std::string alone = CutOutFrame(data, globalTableEnd, frameBlocks, width, height);
            DecodedPicture decoded;
            const DecodeResult result =
                DecodeGif({reinterpret_cast<const std::uint8_t*>(alone.data()), alone.size()}, request, decoded);
            if (result == DecodeResult::OutOfMemory)
                throw std::bad_alloc();
            if (result != DecodeResult::Ok)
                continue;
            frame.pixels = std::move(decoded.bitmap);
            extentWidth = std::max(extentWidth, frame.left + width);
            extentHeight = std::max(extentHeight, frame.top + height);
            frames_.push_back(std::move(frame));
        }
        if (frames_.empty())
            return DecodeResult::Corrupt;
        if (screenWidth == 0 || screenHeight == 0)
        {
            screenWidth = screenWidth > 0 ? screenWidth : extentWidth;
            screenHeight = screenHeight > 0 ? screenHeight : extentHeight;
            if (!WithinPixelLimit(static_cast<std::uint64_t>(screenWidth), static_cast<std::uint64_t>(screenHeight),
                                  request))
            {
                frames_.clear();
                return DecodeResult::TooLarge;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        frames_.clear();
        return DecodeResult::OutOfMemory;
    }
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    return DecodeResult::Ok;
}

} // namespace fotorake
