// The cost of decoding in fotorake-decoder against decoding in-process, per picture, for the thumbnail
// (90 x 80 fit box) and the full picture (1, 3 and 24 megapixels): a small picture shows the round trip
// itself (the request, the bytes over the socket, the answer and its pixels), a photo what it adds to real
// work. The helper is kept warm, as the pools keep it. FOTORAKE_DECODER_INLINE_PIXELS=1 (test builds)
// sends every bitmap through the socket, for the figure that shared memory saves.
#include <benchmark/benchmark.h>

#include "picture/box_filter.h"
#include "picture/decoder_pool.h"
#include "picture/decoder_program.h"
#include "picture/picture_decoder.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
std::span<const std::uint8_t> Bytes(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

const std::string& SmallPng()
{
    static const std::string bytes = MakePng(32, 24, 2, 8).bytes;
    return bytes;
}

const std::string& Photo()
{
    static const std::string bytes = MakeJpeg(2048, 1536).bytes;
    return bytes;
}

// A megabyte of pixels: where the pixels start to travel in shared memory.
const std::string& MegabytePicture()
{
    static const std::string bytes = MakeJpeg(512, 512).bytes;
    return bytes;
}

const std::string& LargePhoto()
{
    static const std::string bytes = MakeJpeg(6000, 4000).bytes;
    return bytes;
}

void InProcess(benchmark::State& state, const std::string& bytes, DecodeRequest request)
{
    PictureDecoder decoder;
    DecodedPicture picture;
    for (auto _ : state)
    {
        if (decoder.DecodeMemory(Bytes(bytes), request, picture) != DecodeResult::Ok)
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(picture.bitmap.Bytes().data());
    }
}

void Confined(benchmark::State& state, const std::string& bytes, DecodeRequest request)
{
    DecoderPool pool({DecoderProgram()});
    DecodedPicture picture;
    if (pool.Decode(Bytes(bytes), request, picture) != DecodeResult::Ok) // started outside the timing
        state.SkipWithError("no helper");
    for (auto _ : state)
    {
        if (pool.Decode(Bytes(bytes), request, picture) != DecodeResult::Ok)
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(picture.bitmap.Bytes().data());
    }
}

constexpr DecodeRequest kThumbnail{90, 80, kMaxPicturePixels};

void BM_SmallInProcess(benchmark::State& state)
{
    InProcess(state, SmallPng(), kThumbnail);
}
void BM_SmallConfined(benchmark::State& state)
{
    Confined(state, SmallPng(), kThumbnail);
}
void BM_PhotoThumbnailInProcess(benchmark::State& state)
{
    InProcess(state, Photo(), kThumbnail);
}
void BM_PhotoThumbnailConfined(benchmark::State& state)
{
    Confined(state, Photo(), kThumbnail);
}
void BM_PhotoFullInProcess(benchmark::State& state)
{
    InProcess(state, Photo(), {});
}
void BM_PhotoFullConfined(benchmark::State& state)
{
    Confined(state, Photo(), {});
}
void BM_MegabyteFullInProcess(benchmark::State& state)
{
    InProcess(state, MegabytePicture(), {});
}
void BM_MegabyteFullConfined(benchmark::State& state)
{
    Confined(state, MegabytePicture(), {});
}
void BM_LargePhotoFullInProcess(benchmark::State& state)
{
    InProcess(state, LargePhoto(), {});
}
void BM_LargePhotoFullConfined(benchmark::State& state)
{
    Confined(state, LargePhoto(), {});
}
} // namespace

BENCHMARK(BM_SmallInProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallConfined)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MegabyteFullInProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MegabyteFullConfined)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhotoThumbnailInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoThumbnailConfined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoFullInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoFullConfined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePhotoFullInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePhotoFullConfined)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
