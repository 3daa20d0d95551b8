// Everything that touches giflib. Only the first frame is decoded, composed on the logical screen.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "picture/format_decoders.h"

namespace fotorake
{

namespace
{
// A read cursor over the caller's bytes, handed to giflib as UserData; the bytes must stay alive
// until the handle is closed.
struct GifSource
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// Copies at most what remains and returns the count copied, so at the end of the data giflib gets
// a short read rather than bytes from beyond it; a negative count is read as 0.
int ReadFromMemory(GifFileType* gif, GifByteType* target, int count)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t take = std::min(static_cast<std::size_t>(std::max(count, 0)), source->size - source->position);
    std::memcpy(target, source->data + source->position, take);
    source->position += take;
    return static_cast<int>(take);
}

// Lets GifHandle close the giflib file on every return path of DecodeGif.
struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Reads up to the first image descriptor, remembering the transparent index of a control extension.
bool SeekFirstImage(GifFileType* gif, int& transparentIndex)
{
    // Extensions before the first image are read and discarded; a graphic control block only
    // supplies the transparent index, so a later one replaces an earlier one.
    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return false;
        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) != GIF_ERROR;
        if (record != EXTENSION_RECORD_TYPE)
            return false; // the trailer, or garbage, before any image
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            return false;
        // block[0] is the block's length; fewer than 4 bytes cannot hold a control block, and it
        // is then skipped.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
        {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparentIndex = control.TransparentColor;
        }
        // The extension's remaining sub-blocks must be consumed before the next record type can be
        // read; giflib sets block to null after the last one.
        while (block != nullptr)
        {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return false;
        }
    }
}

// The rows of an interlaced image arrive in four passes.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced)
    {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    // Height 10 interlaced gives rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9: each pass starts at kStart and
    // steps by kStep.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
    {
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    }
    return order;
}
} // namespace

DecodeResult DecodeGif(std::span<const std::uint8_t> data, const DecodeRequest& request, DecodedPicture& picture)
{
    GifSource source{data.data(), data.size(), 0};
    int error = 0;
    GifHandle gif(DGifOpen(&source, ReadFromMemory, &error));
    if (!gif)
        return error == D_GIF_ERR_NOT_ENOUGH_MEM ? DecodeResult::OutOfMemory : DecodeResult::Corrupt;
    int transparentIndex = NO_TRANSPARENT_COLOR;
    if (!SeekFirstImage(gif.get(), transparentIndex))
        return DecodeResult::Corrupt;

    const GifImageDesc& frame = gif->Image;
    // A local colour table takes precedence over the global one; with neither, the pixel indices
    // have no colours to map to.
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr || frame.Width <= 0 || frame.Height <= 0)
        return DecodeResult::Corrupt;
    // A screen of 0 x 0 (written by some encoders) is taken to be the frame's extent.
    const int screenWidth = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
    // A frame at top 10, 50 tall, on a screen of height 0 gives a screen 60 tall.
    const int screenHeight = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
    // Both are checked because the frame's own size is not bounded by the screen's.
    if (!WithinPixelLimit(static_cast<std::uint64_t>(screenWidth), static_cast<std::uint64_t>(screenHeight), request) ||
        !WithinPixelLimit(static_cast<std::uint64_t>(frame.Width), static_cast<std::uint64_t>(frame.Height), request))
        return DecodeResult::TooLarge;

    picture.fullWidth = screenWidth;
    picture.fullHeight = screenHeight;
    picture.bitmap.Reset(screenWidth, screenHeight);
    // Where the frame does not cover the screen, the screen's background shows, fully transparent.
    const ColorMapObject* screenColours = gif->SColorMap;
    if (screenColours != nullptr && gif->SBackGroundColor < screenColours->ColorCount)
    {
        const GifColorType& background = screenColours->Colors[gif->SBackGroundColor];
        // The table's background colour is kept even though alpha is 0, so uncovered areas carry
        // it.
        picture.bitmap.Fill(background.Red, background.Green, background.Blue, 0);
    }
    else
        picture.bitmap.Fill(0, 0, 0, 0);

    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    // Lines arrive in file order; RowOrder maps each one to the frame row it fills.
    for (const int row : RowOrder(frame.Height, frame.Interlace))
    {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
            return DecodeResult::Corrupt;
        const int y = frame.Top + row;
        // A row below the screen is still read from the stream, since the next line follows it,
        // but it is not drawn.
        if (y >= screenHeight)
            continue;
        for (int x = 0; x < frame.Width && frame.Left + x < screenWidth; ++x)
        {
            const int index = line[static_cast<std::size_t>(x)];
            if (index == transparentIndex)
                continue;
            // An index beyond the table's colour count is drawn black.
            const GifColorType colour = index < colours->ColorCount ? colours->Colors[index] : GifColorType{0, 0, 0};
            PutBgra(picture.bitmap.Pixel(frame.Left + x, y), colour.Red, colour.Green, colour.Blue);
        }
    }
    return DecodeResult::Ok;
}

} // namespace fotorake
