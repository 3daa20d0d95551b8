/*
 * Builds the UTF-8 texts shown for a picture: its geometry line, a multi-line tooltip, the
 * status-line description and the referrer link. Labels are translated in the "PictureTexts"
 * context. The tooltip and the link are cut to a byte limit at a character boundary; the
 * description is not cut.
 */
#include "ui/pictures/picture_texts.h"

#include <cstdio>
#include <ctime>

#include <QCoreApplication>

#include "model/picture_record.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
constexpr std::size_t kTooltipBytes = 511;
constexpr std::size_t kLinkBytes = 255;

// Utf8CutLength gives a length of at most maxBytes that does not split a multi-byte character, so
// the result stays valid UTF-8.
std::string CutText(std::string text, std::size_t maxBytes)
{
    text.resize(Utf8CutLength(text, maxBytes));
    return text;
}

std::string Label(const char* source)
{
    return QCoreApplication::translate("PictureTexts", source).toStdString();
}
} // namespace

std::string PictureGeometryText(const PictureRecord& picture)
{
    char text[80];
    // A 640 by 480 picture at 24 bits and 96 DPI gives "640x480x24b 96DPI"; snprintf keeps at most
    // 79 characters.
    std::snprintf(text, sizeof text, "%dx%dx%db %dDPI", picture.width, picture.height, picture.depth, picture.dpi);
    return text;
}

std::string PictureTooltip(const PictureRecord& picture, TooltipLabels labels)
{
    // Only the labels after the first one take the trailing space, and only in LiveAdd mode;
    // "Filename:" never has one.
    const char* space = labels == TooltipLabels::LiveAdd ? " " : "";
    std::string text = Label(QT_TRANSLATE_NOOP("PictureTexts", "Filename:"));
    text += FieldText(picture.fileName);
    text += '\n' + Label(QT_TRANSLATE_NOOP("PictureTexts", "Save As:")) + space;
    text += FieldText(picture.savedName);
    text += '\n' + Label(QT_TRANSLATE_NOOP("PictureTexts", "Referrer URL:")) + space;
    text += picture.referrer;
    text += '\n' + Label(QT_TRANSLATE_NOOP("PictureTexts", "Notes:")) + space;
    text += FieldText(picture.notes);
    text += '\n' + Label(QT_TRANSLATE_NOOP("PictureTexts", "Size:")) + PictureSizeText(picture.size);
    text += '\n' + Label(QT_TRANSLATE_NOOP("PictureTexts", "File Date:")) + PictureTimeText(picture.fileDate);
    text += '\n' + Label(QT_TRANSLATE_NOOP("PictureTexts", "Download:")) + PictureTimeText(picture.downloadTime);
    text += '\n' + Label(QT_TRANSLATE_NOOP("PictureTexts", "Properties:")) + PictureGeometryText(picture);
    // The whole text is built first and cut last, so a long referrer or notes can push the later
    // lines out of the tooltip.
    return CutText(std::move(text), kTooltipBytes);
}

std::string PictureDescription(const PictureRecord& picture)
{
    // Fields are joined by single spaces, and an empty field still leaves its space.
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

} // namespace fotorake
