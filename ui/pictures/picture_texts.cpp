#include "ui/pictures/picture_texts.h"

#include <cstdio>
#include <ctime>

#include "model/picture_record.h"
#include "platform/text_field.h"

namespace
{
constexpr std::size_t kTooltipBytes = 511;
constexpr std::size_t kLinkBytes = 255;

std::string CutText(std::string text, std::size_t maxBytes)
{
    text.resize(Utf8CutLength(text, maxBytes));
    return text;
}
} // namespace

std::string PictureGeometryText(const PictureRecord& picture)
{
    char text[80];
    std::snprintf(text, sizeof text, "%dx%dx%db %dDPI", picture.width, picture.height, picture.depth, picture.dpi);
    return text;
}

std::string PictureTooltip(const PictureRecord& picture, TooltipLabels labels)
{
    const char* space = labels == TooltipLabels::LiveAdd ? " " : "";
    std::string text = "Filename:";
    text += FieldText(picture.fileName);
    text += std::string("\nSave As:") + space;
    text += FieldText(picture.savedName);
    text += std::string("\nReferrer URL:") + space;
    text += picture.referrer;
    text += std::string("\nNotes:") + space;
    text += FieldText(picture.notes);
    text += "\nSize:" + PictureSizeText(picture.size);
    text += "\nFile Date:" + PictureTimeText(picture.fileDate);
    text += "\nDownload:" + PictureTimeText(picture.downloadTime);
    text += "\nProperties:" + PictureGeometryText(picture);
    return CutText(std::move(text), kTooltipBytes);
}

std::string PictureDescription(const PictureRecord& picture)
{
    std::string text(FieldText(picture.fileName));
    text += ' ' + PictureGeometryText(picture) + ' ';
    text += PictureTimeText(picture.downloadTime);
    text += ' ';
    text += FieldText(picture.notes);
    return text;
}

std::string PictureLinkText(const PictureRecord& picture)
{
    return CutText(picture.referrer, kLinkBytes);
}
