// Everything that touches libjpeg: decoding JPEG pictures and encoding thumbnails.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

#include "picture/format_decoders.h"
#include "picture/jpeg_encoder.h"
#include "picture/thumbnail_size.h"

namespace fotorake
{

namespace
{
// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the setjmp
// of the one small function that made the library call. Those functions hold only trivially
// destructible locals, so the jump skips no destructor.
struct JpegErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Warnings about corrupt data are not shown: a damaged picture still decodes as far as it goes.
void OnJpegMessage(j_common_ptr) {}

void InstallErrorManager(JpegErrorManager& error)
{
    jpeg_std_error(&error.base);
    error.base.error_exit = OnJpegError;
    error.base.output_message = OnJpegMessage;
}

// --- Decoding ---------------------------------------------------------------------------------------

struct JpegReader
{
    jpeg_decompress_struct info{};
    JpegErrorManager error{};
    bool created = false;

    JpegReader() = default;
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    ~JpegReader()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// The smallest DCT scale n/8 that leaves at least twice the thumbnail's size (or the full size).
unsigned ChooseScale(const jpeg_decompress_struct& info, const DecodeRequest& request)
{
    if (request.fitWidth <= 0 || request.fitHeight <= 0)
        return 8;
    const auto fullWidth = static_cast<long long>(info.image_width);
    const auto fullHeight = static_cast<long long>(info.image_height);
    const PictureSize thumb =
        ThumbnailSize(static_cast<int>(fullWidth), static_cast<int>(fullHeight), request.fitWidth, request.fitHeight);
    const long long needWidth = std::min(fullWidth, 2LL * thumb.width);
    const long long needHeight = std::min(fullHeight, 2LL * thumb.height);
    for (unsigned n = 1; n < 8; ++n)
    {
        if ((fullWidth * n + 7) / 8 >= needWidth && (fullHeight * n + 7) / 8 >= needHeight)
            return n;
    }
    return 8;
}

enum class HeaderOutcome
{
    Ready,
    Failed,
    TooLarge,
    Unsupported
};

HeaderOutcome ReadJpegHeader(JpegReader& reader, std::span<const std::uint8_t> data, const DecodeRequest& request)
{
    InstallErrorManager(reader.error);
    reader.info.err = &reader.error.base;
    if (setjmp(reader.error.jump) != 0)
        return HeaderOutcome::Failed;
    jpeg_create_decompress(&reader.info);
    reader.created = true;
    jpeg_mem_src(&reader.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&reader.info, TRUE);
    if (!WithinPixelLimit(reader.info.image_width, reader.info.image_height, request))
        return HeaderOutcome::TooLarge;
    switch (reader.info.jpeg_color_space)
    {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        reader.info.out_color_space = JCS_EXT_BGRA;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        reader.info.out_color_space = JCS_CMYK;
        break;
    default:
        return HeaderOutcome::Unsupported;
    }
    reader.info.scale_num = ChooseScale(reader.info, request);
    reader.info.scale_denom = 8;
    if (reader.info.scale_num < 8)
        reader.info.do_fancy_upsampling = FALSE; // invisible at thumbnail size, and faster
    // At 1/8 each block becomes one pixel, its DC value. A progressive stream sends the DC values of
    // every block in its first scans, so the scans of fine detail need not be decoded at all.
    if (reader.info.scale_num == 1 && reader.info.progressive_mode)
    {
        reader.info.buffered_image = TRUE;
        reader.info.do_block_smoothing = FALSE;
    }
    jpeg_calc_output_dimensions(&reader.info);
    return HeaderOutcome::Ready;
}

// True once scans have brought every component's DC values, at worst without their last bit: at 1/8 that
// bit is a fraction of one level in the output, while waiting for it would mean decoding most of the
// stream.
bool DcValuesComplete(const jpeg_decompress_struct& info)
{
    for (int component = 0; component < info.num_components; ++component)
    {
        const int missingBits = info.coef_bits[component][0];
        if (missingBits < 0 || missingBits > 1)
            return false;
    }
    return true;
}

// Adobe's CMYK JPEGs store inverted values; others store them plainly.
void CmykRowToBgra(const std::uint8_t* cmyk, std::uint8_t* bgra, unsigned width, bool inverted)
{
    for (unsigned x = 0; x < width; ++x, cmyk += 4, bgra += 4)
    {
        const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0];
        const unsigned m = inverted ? cmyk[1] : 255u - cmyk[1];
        const unsigned y = inverted ? cmyk[2] : 255u - cmyk[2];
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        PutBgra(bgra, static_cast<std::uint8_t>(c * k / 255), static_cast<std::uint8_t>(m * k / 255),
                static_cast<std::uint8_t>(y * k / 255));
    }
}

// cmykRow is a row buffer of output_width * 4 bytes, used only for CMYK pictures.
bool ReadJpegPixels(JpegReader& reader, BgraBitmap& bitmap, std::uint8_t* cmykRow)
{
    if (setjmp(reader.error.jump) != 0)
        return false;
    jpeg_decompress_struct& info = reader.info;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    jpeg_start_decompress(&info);
    if (info.buffered_image)
    {
        for (;;)
        {
            const int status = jpeg_consume_input(&info);
            if (status == JPEG_SUSPENDED || status == JPEG_REACHED_EOI ||
                (status == JPEG_SCAN_COMPLETED && DcValuesComplete(info)))
                break;
        }
        jpeg_start_output(&info, info.input_scan_number);
    }
    while (info.output_scanline < info.output_height)
    {
        std::uint8_t* target = bitmap.Row(static_cast<int>(info.output_scanline));
        JSAMPROW row = cmyk ? cmykRow : target;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
        if (cmyk)
            CmykRowToBgra(cmykRow, target, info.output_width, info.saw_Adobe_marker != 0);
    }
    if (info.buffered_image)
    {
        jpeg_finish_output(&info);
        jpeg_abort_decompress(&info); // the remaining scans are not needed
        return true;
    }
    jpeg_finish_decompress(&info);
    return true;
}

// --- Encoding ---------------------------------------------------------------------------------------

// A destination of fixed capacity. Past its end the encoder writes into a scratch area that is thrown
// away, and the overflow makes the encoding fail.
struct FixedDestination
{
    jpeg_destination_mgr base;
    std::uint8_t* buffer;
    std::size_t capacity;
    bool overflow;
    JOCTET scratch[4096];
};

void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<FixedDestination*>(info->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = destination->capacity;
}

boolean EmptyDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<FixedDestination*>(info->dest);
    destination->overflow = true;
    destination->base.next_output_byte = destination->scratch;
    destination->base.free_in_buffer = sizeof destination->scratch;
    return TRUE;
}

void TermDestination(j_compress_ptr) {}

struct JpegWriter
{
    jpeg_compress_struct info{};
    JpegErrorManager error{};
    FixedDestination destination{};
    bool created = false;

    JpegWriter() = default;
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;
    ~JpegWriter()
    {
        if (created)
            jpeg_destroy_compress(&info);
    }
};

bool WriteJpeg(JpegWriter& writer, const BgraBitmap& bitmap)
{
    InstallErrorManager(writer.error);
    writer.info.err = &writer.error.base;
    if (setjmp(writer.error.jump) != 0)
        return false;
    jpeg_compress_struct& info = writer.info;
    jpeg_create_compress(&info);
    writer.created = true;
    writer.destination.base.init_destination = InitDestination;
    writer.destination.base.empty_output_buffer = EmptyDestination;
    writer.destination.base.term_destination = TermDestination;
    info.dest = &writer.destination.base;
    info.image_width = static_cast<JDIMENSION>(bitmap.Width());
    info.image_height = static_cast<JDIMENSION>(bitmap.Height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX; // the fourth byte is not encoded
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    info.dct_method = JDCT_FLOAT;
    info.optimize_coding = FALSE;
    info.smoothing_factor = 0;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<std::uint8_t*>(bitmap.Row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}
} // namespace

DecodeResult DecodeJpeg(std::span<const std::uint8_t> data, const DecodeRequest& request, DecodedPicture& picture)
{
    JpegReader reader;
    switch (ReadJpegHeader(reader, data, request))
    {
    case HeaderOutcome::Ready:
        break;
    case HeaderOutcome::TooLarge:
        return DecodeResult::TooLarge;
    case HeaderOutcome::Unsupported:
        return DecodeResult::Unsupported;
    case HeaderOutcome::Failed:
        return DecodeResult::Corrupt;
    }
    picture.fullWidth = static_cast<int>(reader.info.image_width);
    picture.fullHeight = static_cast<int>(reader.info.image_height);
    picture.bitmap.Reset(static_cast<int>(reader.info.output_width), static_cast<int>(reader.info.output_height));
    std::vector<std::uint8_t> cmykRow;
    if (reader.info.out_color_space == JCS_CMYK)
        cmykRow.resize(static_cast<std::size_t>(reader.info.output_width) * 4);
    if (!ReadJpegPixels(reader, picture.bitmap, cmykRow.data()))
        return DecodeResult::Corrupt;
    return DecodeResult::Ok;
}

bool EncodeJpeg(const BgraBitmap& bitmap, std::vector<std::uint8_t>& stream, std::size_t capacity)
{
    stream.clear();
    if (bitmap.Empty())
        return false;
    stream.resize(capacity);
    JpegWriter writer;
    writer.destination.buffer = stream.data();
    writer.destination.capacity = capacity;
    if (!WriteJpeg(writer, bitmap) || writer.destination.overflow)
    {
        stream.clear();
        return false;
    }
    stream.resize(capacity - writer.destination.base.free_in_buffer);
    return true;
}

} // namespace fotorake
