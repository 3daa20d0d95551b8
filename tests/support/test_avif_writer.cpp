/*
 * Encodes gradient test pictures and animations as AVIF with libavif. Each BGRA bitmap is turned
 * into a 4:4:4 YUV image by ToImage and added to an encoder made by NewEncoder. Finish then copies
 * the encoded bytes out and destroys the encoder, so it must be the last call on it. Any libavif
 * failure prints its reason and aborts the test process through Check.
 */
#include <avif/avif.h>
#include <cstdio>
#include <cstdlib>

#include "tests/support/test_pictures.h"

namespace fotorake
{

namespace
{
void Check(avifResult result, const char* what)
{
    if (result != AVIF_RESULT_OK)
    {
        std::fprintf(stderr, "libavif: %s: %s\n", what, avifResultToString(result));
        std::abort();
    }
}

// The RGB view borrows the bitmap's bytes in place and always reads them as 8-bit BGRA, whatever
// depth the YUV image is given. The caller owns the returned image and must destroy it.
avifImage* ToImage(const BgraBitmap& bitmap, int depth)
{
    avifImage* image =
        avifImageCreate(static_cast<std::uint32_t>(bitmap.Width()), static_cast<std::uint32_t>(bitmap.Height()),
                        static_cast<std::uint32_t>(depth), AVIF_PIXEL_FORMAT_YUV444);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.pixels = const_cast<std::uint8_t*>(bitmap.Bytes().data());
    rgb.rowBytes = static_cast<std::uint32_t>(bitmap.Stride());
    Check(avifImageRGBToYUV(image, &rgb), "convert");
    return image;
}

avifEncoder* NewEncoder()
{
    avifEncoder* encoder = avifEncoderCreate();
    encoder->speed = AVIF_SPEED_FASTEST;
    encoder->maxThreads = 1;
    // A quantizer of 0 for both colour and alpha asks for the finest quantization, so decoding
    // comes close to `expected`.
    encoder->minQuantizer = encoder->maxQuantizer = 0;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = 0;
    // A timescale of 1000 makes the durations passed to avifEncoderAddImage count in milliseconds,
    // the unit of durationMs.
    encoder->timescale = 1000;
    return encoder;
}

std::string Finish(avifEncoder* encoder)
{
    avifRWData output = AVIF_DATA_EMPTY;
    Check(avifEncoderFinish(encoder, &output), "finish");
    // The bytes are copied into the string before the output buffer is freed.
    std::string bytes(reinterpret_cast<const char*>(output.data), output.size);
    avifRWDataFree(&output);
    avifEncoderDestroy(encoder);
    return bytes;
}
} // namespace

TestPicture MakeAvif(int width, int height, bool alpha, int depth)
{
    TestPicture made;
    made.expected = GradientBitmap(width, height, alpha);
    avifImage* image = ToImage(made.expected, depth);
    avifEncoder* encoder = NewEncoder();
    // The SINGLE flag marks this as a still picture rather than a one-frame sequence.
    Check(avifEncoderAddImage(encoder, image, 1, AVIF_ADD_IMAGE_FLAG_SINGLE), "add");
    made.bytes = Finish(encoder);
    avifImageDestroy(image);
    return made;
}

std::string MakeAvifSequence(const std::vector<AnimationTestFrame>& frames)
{
    avifEncoder* encoder = NewEncoder();
    // In its real-time mode (speeds 7 to 10) libaom aborts on a sequence of 200 frames, whatever they
    // show; 6 is the fastest speed that encodes it.
    encoder->speed = 6;
    for (const auto& frame : frames)
    {
        avifImage* image = ToImage(frame.pixels, 8);
        Check(
            avifEncoderAddImage(encoder, image, static_cast<std::uint64_t>(frame.durationMs), AVIF_ADD_IMAGE_FLAG_NONE),
            "add frame");
        // Each frame's image is destroyed as soon as it has been added, so only one converted
        // frame is held at a time.
        avifImageDestroy(image);
    }
    return Finish(encoder);
}

} // namespace fotorake
