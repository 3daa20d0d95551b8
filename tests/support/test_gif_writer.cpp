#include <cstdlib>
#include <vector>

#include <gif_lib.h>

#include "tests/support/test_pictures.h"

namespace
{
int AppendToString(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

void Check(int result)
{
    if (result != GIF_OK)
        std::abort();
}
} // namespace

TestPicture MakeGif(int width, int height, const GifOptions& options)
{
    constexpr int kColours = 16;
    const int screenWidth = options.screenWidth > 0 ? options.screenWidth : width;
    const int screenHeight = options.screenHeight > 0 ? options.screenHeight : height;
    TestPicture picture;
    int error = 0;
    GifFileType* gif = EGifOpen(&picture.bytes, AppendToString, &error);
    if (gif == nullptr)
        std::abort();
    std::vector<GifColorType> colours(kColours);
    for (int i = 0; i < kColours; ++i)
    {
        const std::uint32_t c = TestPaletteColour(i);
        colours[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                                                static_cast<GifByteType>(c)};
    }
    ColorMapObject* map = GifMakeMapObject(kColours, colours.data());
    EGifSetGifVersion(gif, true);
    Check(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map));

    // The screen shows background colour 0, transparent, where the first frame does not paint.
    picture.expected.Reset(screenWidth, screenHeight);
    const std::uint32_t background = TestPaletteColour(0);
    picture.expected.Fill(static_cast<std::uint8_t>(background >> 16), static_cast<std::uint8_t>(background >> 8),
                          static_cast<std::uint8_t>(background), 0);

    for (int frame = 0; frame < options.frames; ++frame)
    {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.DelayTime = 10;
        control.TransparentColor = options.transparentIndex;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
        Check(EGifPutImageDesc(gif, options.left, options.top, width, height, options.interlaced, nullptr));
        std::vector<int> order;
        if (options.interlaced)
        {
            static constexpr int kStart[] = {0, 4, 2, 1};
            static constexpr int kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < height; y += kStep[pass])
                    order.push_back(y);
        }
        else
            for (int y = 0; y < height; ++y)
                order.push_back(y);
        std::vector<GifPixelType> line(static_cast<std::size_t>(width));
        for (const int y : order)
        {
            for (int x = 0; x < width; ++x)
            {
                const int index = (TestPaletteIndex(x, y, kColours) + frame) % kColours;
                line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(index);
                if (frame == 0 && index != options.transparentIndex && options.left + x < screenWidth &&
                    options.top + y < screenHeight)
                {
                    const std::uint32_t c = TestPaletteColour(index);
                    PutBgra(picture.expected.Pixel(options.left + x, options.top + y),
                            static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                            static_cast<std::uint8_t>(c));
                }
            }
            Check(EGifPutLine(gif, line.data(), width));
        }
    }
    GifFreeMapObject(map);
    Check(EGifCloseFile(gif, &error));
    return picture;
}
