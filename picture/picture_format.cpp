/*
 * Names a picture format from fixed leading signatures checked in order, first match wins. WebP,
 * AVIF and SVG are left to the header readers.
 */
#include <cstring>
#include <string_view>

#include "picture/byte_view.h"
#include "picture/header_readers.h"
#include "picture/picture_decoder.h"

namespace fotorake
{

namespace
{
// Data shorter than the signature never matches.
bool StartsWith(std::span<const std::uint8_t> data, std::string_view signature)
{
    return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
}
} // namespace

PictureFormat DetectPictureFormat(std::span<const std::uint8_t> data)
{
    if (StartsWith(data, "\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (StartsWith(data, "\x89PNG\r\n\x1a\n"))
        return PictureFormat::Png;
    if (StartsWith(data, "GIF8"))
        return PictureFormat::Gif;
    // The length is given explicitly because each signature holds a NUL, where a plain literal's
    // view would stop.
    if (StartsWith(data, std::string_view("II*\0", 4)) || StartsWith(data, std::string_view("MM\0*", 4)))
        return PictureFormat::Tiff;
    if (StartsWith(data, "BM"))
        return PictureFormat::Bmp;
    // The byte test applies only to data of at least 128 bytes.
    if (StartsWith(data, "\xB1\x68\xDE\x3A") || (data.size() >= 128 && data[0] == 0x0A && data[1] <= 5))
        return PictureFormat::Pcx;
    const ByteView view(data);
    if (IsWebp(view))
        return PictureFormat::Webp;
    if (IsAvif(view))
        return PictureFormat::Avif;
    if (IsSvg(view))
        return PictureFormat::Svg;
    return PictureFormat::Unknown;
}

} // namespace fotorake
