#pragma once

#include <cstdint>
#include <string_view>

namespace fotorake
{

// Kinds of downloaded file, as the header analysis names them. The numbers are stored in the picture
// database and the error log, so they never change.
enum ImageType : std::int16_t
{
    IMG_ERROR = 20001, // not analysed, or the header is not what its signature promises
    IMG_GIF = 20002,
    IMG_BMP = 20003,
    IMG_PNG = 20004,
    IMG_JPEG = 20007,
    IMG_AVI = 20011,
    IMG_MPEG = 20012,
    IMG_TIFF = 20013,
    IMG_PCX = 20014, // PCX or DCX
    IMG_MOV = 20015, // QuickTime, recognised by name only
    IMG_RM = 20016,
    IMG_ASF = 20017,
    IMG_UNKNOWN = 20020,    // neither name nor content identify a known kind: treated as a page
    IMG_EXECUTABLE = 20021, // the content is a program
    // Kinds of today's web, numbered apart from the classic ones above.
    IMG_WEBP = 20030, // still or animated WebP
    IMG_AVIF = 20031, // AVIF still (avif brand) or sequence (avis)
    IMG_APNG = 20032, // a PNG with an animation control chunk; stored as .png
    IMG_SVG = 20033,  // SVG drawing, plain or gzip-compressed
    IMG_SHORT = 20100,      // header readers only: the data ended before the needed fields
};

// The name of a kind, as listings show it.
[[nodiscard]] constexpr std::string_view ImageTypeName(int type)
{
    switch (type)
    {
    case IMG_GIF:
        return "GIF";
    case IMG_BMP:
        return "BMP";
    case IMG_PNG:
        return "PNG";
    case IMG_JPEG:
        return "JPEG";
    case IMG_AVI:
        return "AVI";
    case IMG_MPEG:
        return "MPEG";
    case IMG_TIFF:
        return "TIFF";
    case IMG_PCX:
        return "PCX";
    case IMG_MOV:
        return "MOV";
    case IMG_RM:
        return "RM";
    case IMG_ASF:
        return "ASF";
    case IMG_UNKNOWN:
        return "UNKNOWN";
    case IMG_EXECUTABLE:
        return "EXECUTABLE";
    case IMG_WEBP:
        return "WEBP";
    case IMG_AVIF:
        return "AVIF";
    case IMG_APNG:
        return "APNG";
    case IMG_SVG:
        return "SVG";
    default:
        return "ERROR";
    }
}

} // namespace fotorake
