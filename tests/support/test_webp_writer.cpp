/*
 * Encodes still and animated WebP test data with libwebp in memory, aborting on any encoder
 * failure. PictureGuard ties a WebPPicture's init and free to a scope, and Import loads a BGRA
 * bitmap into it. MakeWebp encodes one gradient and keeps that gradient as the expected bitmap.
 * MakeAnimatedWebp feeds frames with cumulative timestamps to the animation encoder.
 */
#include <cstdio>
#include <cstdlib>
#include <webp/encode.h>
#include <webp/mux.h>

#include "tests/support/test_pictures.h"

namespace fotorake
{

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "libwebp: %s\n", what);
    std::abort();
}

struct PictureGuard
{
    WebPPicture picture{};
    PictureGuard()
    {
        if (WebPPictureInit(&picture) == 0)
            Fail("picture init");
    }
    PictureGuard(const PictureGuard&) = delete;
    PictureGuard& operator=(const PictureGuard&) = delete;
    // Releases the pixel buffers that Import allocated into the picture.
    ~PictureGuard() { WebPPictureFree(&picture); }
};

void Import(const BgraBitmap& bitmap, WebPPicture& picture)
{
    // Width and height must be set before the import, which allocates the ARGB buffer from them.
    picture.use_argb = 1;
    picture.width = bitmap.Width();
    picture.height = bitmap.Height();
    if (WebPPictureImportBGRA(&picture, bitmap.Bytes().data(), static_cast<int>(bitmap.Stride())) == 0)
        Fail("import");
}
} // namespace

TestPicture MakeWebp(int width, int height, const WebpOptions& options)
{
    TestPicture made;
    made.expected = GradientBitmap(width, height, options.alpha);
    WebPConfig config;
    if (WebPConfigInit(&config) == 0)
        Fail("config");
    config.lossless = options.lossless ? 1 : 0;
    // In lossless mode quality sets compression effort rather than fidelity; exact keeps colour
    // under fully transparent pixels.
    config.quality = options.lossless ? 50 : 95;
    config.exact = 1;
    PictureGuard guard;
    Import(made.expected, guard.picture);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    // WebPMemoryWrite grows the writer's buffer as data arrives; the buffer is copied into the
    // string and then released.
    guard.picture.writer = WebPMemoryWrite;
    guard.picture.custom_ptr = &writer;
    if (WebPEncode(&config, &guard.picture) == 0)
        Fail("encode");
    made.bytes.assign(reinterpret_cast<const char*>(writer.mem), writer.size);
    WebPMemoryWriterClear(&writer);
    return made;
}

std::string MakeAnimatedWebp(const std::vector<AnimationTestFrame>& frames, int loops)
{
    WebPAnimEncoderOptions options;
    if (WebPAnimEncoderOptionsInit(&options) == 0)
        Fail("animation options");
    options.anim_params.loop_count = loops;
    options.allow_mixed = 0;
    // Every frame is written whole, so a test sees the frames it gave.
    options.kmax = 1;
    options.kmin = 0;
    // The canvas size comes from the first frame, so `frames` must not be empty.
    const int width = frames.front().pixels.Width();
    const int height = frames.front().pixels.Height();
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    if (encoder == nullptr)
        Fail("animation encoder");
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    config.exact = 1;
    // Each frame starts where the previous ended: durations 100 and 50 put frames at 0 and 100,
    // with the end at 150.
    int timestamp = 0;
    for (const auto& frame : frames)
    {
        PictureGuard guard;
        Import(frame.pixels, guard.picture);
        if (WebPAnimEncoderAdd(encoder, &guard.picture, timestamp, &config) == 0)
            Fail("add frame");
        timestamp += frame.durationMs;
    }
    // A null picture marks the end, and its timestamp gives the last frame its duration.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    if (WebPAnimEncoderAssemble(encoder, &data) == 0)
        Fail("assemble");
    std::string bytes(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

} // namespace fotorake
