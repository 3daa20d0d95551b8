// Everything that touches libpng.
#include <cstring>
#include <vector>

#include <png.h>

#include "picture/box_filter.h"
#include "picture/format_decoders.h"
#include "picture/thumbnail_size.h"

namespace fotorake
{

namespace
{
struct PngSource
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void ReadFromMemory(png_structp png, png_bytep target, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->position)
        png_error(png, "data ends early");
    std::memcpy(target, source->data + source->position, count);
    source->position += count;
}

// libpng's errors must not return: they jump back to the setjmp of the small function that made the
// library call, which holds only trivially destructible locals.
[[noreturn]] void OnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

struct PngReader
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source{};

    PngReader() = default;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

// The pixels need none of the text, profile and palette-suggestion chunks. libpng would allocate each of
// them at its declared length, and an oversized length is only a warning there, so a few hostile bytes
// could claim gigabytes; skipped chunks are read through in small pieces instead.
void SkipMetadataChunks(png_structp png)
{
    static const png_byte kMetadataChunks[] = {'t', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0',
                                               'i', 'T', 'X', 't', '\0', 'i', 'C', 'C', 'P', '\0',
                                               's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kMetadataChunks, sizeof kMetadataChunks / 5);
}

enum class HeaderOutcome
{
    Ready,
    Failed,
    TooLarge
};

// How the rows of a picture come out of libpng.
struct PngRows
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // Non-zero when each row is shrunk to this width as it is decoded; its rows then come in the
    // file's order, red first, with alpha when the picture has it: the shrinker puts them in the
    // bitmap's order, which spares libpng two passes over every full-size row.
    int shrunkWidth = 0;
    int channels = 4;
};

// Reads the header and asks libpng for rows of 8 bits a channel whatever the stored kind: BGRA, or for
// rows shrunk while decoding, RGB or RGBA.
HeaderOutcome ReadPngHeader(PngReader& reader, const DecodeRequest& request, PngRows& rows)
{
    png_structp png = reader.png;
    if (setjmp(png_jmpbuf(png)) != 0)
        return HeaderOutcome::Failed;
    png_set_read_fn(png, &reader.source, ReadFromMemory);
    SkipMetadataChunks(png);
#ifdef PNG_IGNORE_ADLER32
    // The checksum of the image data comes after its last row, when every row has been delivered, and
    // computing it is a twentieth of the decoding; inflate still refuses a stream that breaks its rules.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, reader.info);
    rows.width = png_get_image_width(png, reader.info);
    rows.height = png_get_image_height(png, reader.info);
    if (!WithinPixelLimit(rows.width, rows.height, request))
        return HeaderOutcome::TooLarge;
    if (request.fitWidth > 0 && request.fitHeight > 0 && png_get_interlace_type(png, reader.info) == PNG_INTERLACE_NONE)
    {
        const PictureSize thumb = ThumbnailSize(static_cast<int>(rows.width), static_cast<int>(rows.height),
                                                request.fitWidth, request.fitHeight);
        if (thumb.width < static_cast<int>(rows.width))
            rows.shrunkWidth = thumb.width;
    }
    const int colourType = png_get_color_type(png, reader.info);
    const int bitDepth = png_get_bit_depth(png, reader.info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, reader.info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (rows.shrunkWidth == 0)
    {
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // only applies when there is no alpha
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, reader.info);
    rows.channels = png_get_channels(png, reader.info);
    if ((rows.channels != 3 && rows.channels != 4) ||
        png_get_rowbytes(png, reader.info) != static_cast<png_size_t>(rows.width) * rows.channels)
        return HeaderOutcome::Failed;
    return HeaderOutcome::Ready;
}

bool ReadPngRows(PngReader& reader, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(reader.png)) != 0)
        return false;
    png_read_image(reader.png, rows);
    return true;
}

// Each row is shrunk to the bitmap's width as soon as it is decoded, so the full picture is never held.
bool ReadPngRowsShrunk(PngReader& reader, const RowShrinker& shrinker, int channels, png_bytep row, BgraBitmap& bitmap)
{
    if (setjmp(png_jmpbuf(reader.png)) != 0)
        return false;
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        png_read_row(reader.png, row, nullptr);
        shrinker.ShrinkRgb(row, channels == 4, bitmap.Row(y));
    }
    return true;
}
} // namespace

DecodeResult DecodePng(std::span<const std::uint8_t> data, const DecodeRequest& request, DecodedPicture& picture)
{
    PngReader reader;
    reader.source = {data.data(), data.size(), 0};
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (reader.png == nullptr)
        return DecodeResult::OutOfMemory;
    reader.info = png_create_info_struct(reader.png);
    if (reader.info == nullptr)
        return DecodeResult::OutOfMemory;

    PngRows rows;
    switch (ReadPngHeader(reader, request, rows))
    {
    case HeaderOutcome::Ready:
        break;
    case HeaderOutcome::TooLarge:
        return DecodeResult::TooLarge;
    case HeaderOutcome::Failed:
        return DecodeResult::Corrupt;
    }
    picture.fullWidth = static_cast<int>(rows.width);
    picture.fullHeight = static_cast<int>(rows.height);
    if (rows.shrunkWidth > 0)
    {
        const RowShrinker shrinker(picture.fullWidth, rows.shrunkWidth);
        std::vector<png_byte> row(static_cast<std::size_t>(rows.width) * static_cast<std::size_t>(rows.channels));
        picture.bitmap.Reset(rows.shrunkWidth, picture.fullHeight);
        return ReadPngRowsShrunk(reader, shrinker, rows.channels, row.data(), picture.bitmap) ? DecodeResult::Ok
                                                                                              : DecodeResult::Corrupt;
    }
    picture.bitmap.Reset(picture.fullWidth, picture.fullHeight);
    std::vector<png_bytep> rowPointers(rows.height);
    for (png_uint_32 y = 0; y < rows.height; ++y)
        rowPointers[y] = picture.bitmap.Row(static_cast<int>(y));
    if (!ReadPngRows(reader, rowPointers.data()))
        return DecodeResult::Corrupt;
    return DecodeResult::Ok;
}

} // namespace fotorake
