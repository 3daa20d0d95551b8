// Everything that touches libtiff. Pictures are read from memory through its client interface and
// converted by its RGBA reader, which covers the common strip and tile layouts and colour kinds.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

#include <tiffio.h>

#include "picture/format_decoders.h"

namespace fotorake
{

namespace
{
struct TiffSource
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

tsize_t ReadProc(thandle_t handle, tdata_t target, tsize_t count)
{
    auto* source = static_cast<TiffSource*>(handle);
    if (count <= 0 || source->position >= source->size)
        return 0;
    const std::size_t take = std::min(static_cast<std::size_t>(count), source->size - source->position);
    std::memcpy(target, source->data + source->position, take);
    source->position += take;
    return static_cast<tsize_t>(take);
}

tsize_t WriteProc(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = source->position;
    else if (whence == SEEK_END)
        base = source->size;
    const std::uint64_t target = base + offset;
    // Positions beyond the end are allowed, as with a file; reads there return nothing.
    source->position = static_cast<std::size_t>(std::min<std::uint64_t>(target, SIZE_MAX));
    return static_cast<toff_t>(source->position);
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->size;
}

// The data is already in memory: libtiff may read strips from it directly.
int MapProc(thandle_t handle, tdata_t* base, toff_t* size)
{
    auto* source = static_cast<TiffSource*>(handle);
    *base = const_cast<std::uint8_t*>(source->data);
    *size = source->size;
    return 1;
}

void UnmapProc(thandle_t, tdata_t, toff_t) {}

// Errors and warnings are answered by the result; libtiff must not print them.
int Silence(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

bool HasAlpha(TIFF* tiff)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) != 1)
        return false;
    for (std::uint16_t i = 0; i < count; ++i)
    {
        if (kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA)
            return true;
    }
    return false;
}

// The RGBA reader hands out colours multiplied by alpha; bitmaps of the kit keep them unmultiplied, as
// the other formats deliver them.
std::uint8_t Straight(std::uint32_t channel, std::uint8_t alpha, bool premultiplied)
{
    if (!premultiplied || alpha == 0 || alpha == 255)
        return static_cast<std::uint8_t>(channel);
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2u) / alpha));
}

// Large enough for the biggest strip of a picture within the pixel limit.
constexpr tmsize_t kMaxSingleAllocation = 512 * 1024 * 1024;
} // namespace

DecodeResult DecodeTiff(std::span<const std::uint8_t> data, const DecodeRequest& request, DecodedPicture& picture)
{
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return DecodeResult::OutOfMemory;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Silence, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Silence, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);

    TiffSource source{data.data(), data.size(), 0};
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("memory", "r", &source, ReadProc, WriteProc, SeekProc,
                                                             CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
    if (!tiff)
        return DecodeResult::Corrupt;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1)
        return DecodeResult::Corrupt;
    if (!WithinPixelLimit(width, height, request))
        return DecodeResult::TooLarge;
    char message[1024];
    if (TIFFRGBAImageOK(tiff.get(), message) != 1)
        return DecodeResult::Unsupported;

    picture.fullWidth = static_cast<int>(width);
    picture.fullHeight = static_cast<int>(height);
    picture.bitmap.Reset(static_cast<int>(width), static_cast<int>(height));
    // The RGBA reader writes one 32-bit word per pixel, red in the low byte, into the bitmap's own memory.
    auto* raster = static_cast<std::uint32_t*>(static_cast<void*>(picture.bitmap.Row(0)));
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height, raster, ORIENTATION_TOPLEFT, 1) != 1)
        return DecodeResult::Corrupt;
    const bool premultiplied = HasAlpha(tiff.get());
    for (std::uint32_t y = 0; y < height; ++y)
    {
        std::uint8_t* pixel = picture.bitmap.Row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x, pixel += 4)
        {
            std::uint32_t word = 0;
            std::memcpy(&word, pixel, 4);
            const auto alpha = static_cast<std::uint8_t>(TIFFGetA(word));
            PutBgra(pixel, Straight(TIFFGetR(word), alpha, premultiplied),
                    Straight(TIFFGetG(word), alpha, premultiplied), Straight(TIFFGetB(word), alpha, premultiplied),
                    alpha);
        }
    }
    return DecodeResult::Ok;
}

} // namespace fotorake
