/*
 * Decodes a picture from memory or a file by sending it, according to its detected format, to that
 * format's decoder. When a decoder has not already reached the requested thumbnail size, the
 * result is box-filtered down to it. DecodeFile reads the file through the object's
 * PictureFileBuffer, passes the bytes to DecodeMemory, and trims the buffer only after decoding.
 * Any failure, including an allocation failure, leaves an empty bitmap and a zero full size.
 */
#include "picture/picture_decoder.h"

#include <new>

#include "picture/box_filter.h"
#include "picture/format_decoders.h"
#include "picture/thumbnail_size.h"

namespace fotorake
{

namespace
{
// A reduced bitmap is taken the rest of the way to the thumbnail here, where it was decoded: the confined
// helper then hands back a thumbnail's pixels instead of a bitmap up to a thousand times larger, and the
// result is the one the thumbnailer's own box filter would make of the same bitmap.
void FinishThumbnail(const DecodeRequest& request, DecodedPicture& picture)
{
    // A zero or negative fit size asks for the full-size bitmap.
    if (request.fitWidth <= 0 || request.fitHeight <= 0)
        return;
    // The target comes from the full size, not the bitmap's, because a decoder may hand back rows
    // that are already narrowed, or a bitmap already at thumbnail size.
    const PictureSize size = ThumbnailSize(picture.fullWidth, picture.fullHeight, request.fitWidth, request.fitHeight);
    // A decoder that already produced exactly this size, as the SVG renderer does, needs no second
    // pass.
    if (size.width == picture.bitmap.Width() && size.height == picture.bitmap.Height())
        return;
    // The resize writes into a separate bitmap, which then replaces the decoded one.
    BgraBitmap thumbnail;
    BoxResize(picture.bitmap, size.width, size.height, thumbnail);
    picture.bitmap = std::move(thumbnail);
}
} // namespace

DecodeResult PictureDecoder::DecodeMemory(std::span<const std::uint8_t> data, const DecodeRequest& request,
                                          DecodedPicture& picture)
{
    picture.fullWidth = picture.fullHeight = 0;
    DecodeResult result = DecodeResult::Unsupported;
    try
    {
        switch (DetectPictureFormat(data))
        {
        case PictureFormat::Jpeg:
            result = DecodeJpeg(data, request, picture);
            break;
        case PictureFormat::Png:
            result = DecodePng(data, request, picture);
            break;
        case PictureFormat::Gif:
            result = DecodeGif(data, request, picture);
            break;
        case PictureFormat::Tiff:
            result = DecodeTiff(data, request, picture);
            break;
        case PictureFormat::Bmp:
            result = DecodeBmp(data, request, picture);
            break;
        case PictureFormat::Pcx:
            result = DecodePcx(data, request, picture);
            break;
        case PictureFormat::Webp:
            result = DecodeWebp(data, request, picture);
            break;
        case PictureFormat::Avif:
            result = DecodeAvif(data, request, picture);
            break;
        case PictureFormat::Svg:
            result = DecodeSvg(data, request, picture);
            break;
        // An unrecognised signature keeps the result at Unsupported.
        case PictureFormat::Unknown:
            break;
        }
        if (result == DecodeResult::Ok)
            FinishThumbnail(request, picture);
    }
    catch (const std::bad_alloc&)
    {
        result = DecodeResult::OutOfMemory;
    }
    // A failed decoder may have left partial pixels or sizes behind, so they are cleared.
    if (result != DecodeResult::Ok)
    {
        picture.bitmap.Reset(0, 0);
        picture.fullWidth = picture.fullHeight = 0;
    }
    return result;
}

DecodeResult PictureDecoder::DecodeFile(const std::filesystem::path& file, const DecodeRequest& request,
                                        DecodedPicture& picture)
{
    std::span<const std::uint8_t> bytes;
    if (const DecodeResult read = file_.Read(file, bytes); read != DecodeResult::Ok)
    {
        picture.bitmap.Reset(0, 0);
        picture.fullWidth = picture.fullHeight = 0;
        return read;
    }
    const DecodeResult result = DecodeMemory(bytes, request, picture);
    // Trimming waits until now because `bytes` points into the buffer that Trim may free.
    file_.Trim();
    return result;
}

} // namespace fotorake
