#include "picture/picture_decoder.h"

#include <new>

#include "picture/format_decoders.h"

namespace fotorake
{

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
        case PictureFormat::Unknown:
            break;
        }
    }
    catch (const std::bad_alloc&)
    {
        result = DecodeResult::OutOfMemory;
    }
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
    file_.Trim();
    return result;
}

} // namespace fotorake
