/*
 * Writes GIF test pictures into a std::string with giflib's encoder. OpenGif starts an encoder
 * whose output callback appends to the caller's string and writes the screen descriptor with the
 * 16-colour global table. Each frame then gets an optional graphic control extension, an image
 * descriptor and its lines, and Close flushes and frees the encoder. The string has to outlive the
 * encoder, and any giflib failure aborts the process.
 */
#include <cstdlib>
#include <vector>

#include <gif_lib.h>

#include "tests/support/test_pictures.h"

namespace fotorake
{

namespace
{
constexpr int kColours = 16;

// Output callback: UserData is the string handed to EGifOpen, and returning `length` reports every
// byte as written.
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

// A GIF89a with the 16 test palette colours as its global table, background colour 0.
GifFileType* OpenGif(std::string& bytes, int screenWidth, int screenHeight)
{
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendToString, &error);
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
    // Version 89a is needed for the graphic control extensions that carry delay, disposal and
    // transparency.
    EGifSetGifVersion(gif, true);
    // Colour resolution 8 and background index 0.
    Check(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map));
    GifFreeMapObject(map);
    return gif;
}

void PutControl(GifFileType* gif, int delay, int disposal, int transparentIndex)
{
    // Every other field stays zero; a transparent index of -1 means no transparent colour, and the
    // delay is in hundredths of a second.
    GraphicsControlBlock control{};
    control.DisposalMode = disposal;
    control.DelayTime = delay;
    control.TransparentColor = transparentIndex;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
}

void Close(GifFileType* gif)
{
    int error = 0;
    Check(EGifCloseFile(gif, &error));
}
} // namespace

TestPicture MakeGif(int width, int height, const GifOptions& options)
{
    // A screen size of 0 or less falls back to the frame's own size.
    const int screenWidth = options.screenWidth > 0 ? options.screenWidth : width;
    const int screenHeight = options.screenHeight > 0 ? options.screenHeight : height;
    TestPicture picture;
    GifFileType* gif = OpenGif(picture.bytes, screenWidth, screenHeight);

    // The screen shows background colour 0, transparent, where the first frame does not paint.
    picture.expected.Reset(screenWidth, screenHeight);
    const std::uint32_t background = TestPaletteColour(0);
    picture.expected.Fill(static_cast<std::uint8_t>(background >> 16), static_cast<std::uint8_t>(background >> 8),
                          static_cast<std::uint8_t>(background), 0);

    for (int frame = 0; frame < options.frames; ++frame)
    {
        // Every frame gets a delay of 10 with unspecified disposal and the same transparent index.
        PutControl(gif, 10, DISPOSAL_UNSPECIFIED, options.transparentIndex);
        Check(EGifPutImageDesc(gif, options.left, options.top, width, height, options.interlaced, nullptr));
        std::vector<int> order;
        if (options.interlaced)
        {
            // Interlaced lines go out in storage order: every 8th row from 0, every 8th from 4,
            // every 4th from 2, then the odd rows. Height 5 gives 0, 4, 2, 1, 3, and each line's
            // colours come from its real y.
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
                // Adding the frame number shifts every index so frames differ; only frame 0
                // reaches `expected`.
                const int index = (TestPaletteIndex(x, y, kColours) + frame) % kColours;
                line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(index);
                // Transparent pixels and pixels past the screen edge leave `expected` at the
                // transparent background.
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
    Close(gif);
    return picture;
}

std::string MakeAnimatedGif(int screenWidth, int screenHeight, const std::vector<GifTestFrame>& frames)
{
    std::string bytes;
    GifFileType* gif = OpenGif(bytes, screenWidth, screenHeight);
    for (const GifTestFrame& frame : frames)
    {
        // A negative delay writes no graphic control extension for the frame.
        if (frame.delay >= 0)
            PutControl(gif, frame.delay, frame.disposal, frame.transparentIndex);
        // The image descriptor starts at the current end of the output: separator, four 16-bit
        // fields and a flags byte make 10 bytes. With no local colour table, the LZW minimum code
        // size follows straight after them.
        const std::size_t descriptor = bytes.size();
        Check(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr));
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
        for (int y = 0; y < frame.height; ++y)
        {
            for (int x = 0; x < frame.width; ++x)
            {
                // With a transparent index, pixels where x + y is odd use it, giving a
                // checkerboard of holes.
                const bool hole = frame.transparentIndex >= 0 && (x + y) % 2 == 1;
                line[static_cast<std::size_t>(x)] =
                    static_cast<GifPixelType>(hole ? frame.transparentIndex : frame.colourIndex);
            }
            Check(EGifPutLine(gif, line.data(), frame.width));
        }
        // An LZW minimum code size above 8 makes the frame undecodable while its blocks stay walkable.
        if (frame.faulty)
            bytes[descriptor + 10] = 12;
    }
    Close(gif);
    return bytes;
}

} // namespace fotorake
