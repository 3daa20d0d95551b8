/*
 * Converts a picture between its in-memory form, which the picture list holds, and its fixed
 * 436-byte stored record, which is written to the file byte for byte. recordOffset exists only in
 * memory: writing ignores it, and reading takes it from the caller.
 */
#include "model/picture_record.h"

#include <cstring>

#include "platform/text_field.h"

namespace fotorake
{

PictureFileRecord ToFileRecord(const PictureRecord& picture)
{
    PictureFileRecord record;
    // Zeroing first makes the four reserved areas, any padding and the bytes after each text's end
    // all zero, because the whole record reaches the file as it is.
    std::memset(&record, 0, sizeof record);
    record.taskId = picture.taskId;
    record.id = picture.id;
    CopyToField(record.notes, FieldText(picture.notes));
    CopyToField(record.savedName, FieldText(picture.savedName));
    CopyToField(record.fileName, FieldText(picture.fileName));
    record.fileDate = picture.fileDate;
    record.downloadTime = picture.downloadTime;
    CopyToField(record.referrer, picture.referrer);
    record.frames = picture.frames;
    record.thumbOffset = picture.thumbOffset;
    record.width = picture.width;
    record.height = picture.height;
    record.dpi = picture.dpi;
    record.depth = picture.depth;
    record.size = picture.size;
    record.type = picture.type;
    record.reserved = picture.reserved;
    record.state = picture.state;
    return record;
}

PictureRecord FromFileRecord(const PictureFileRecord& record, std::int32_t offset)
{
    PictureRecord picture;
    picture.recordOffset = offset;
    picture.thumbOffset = record.thumbOffset;
    picture.id = record.id;
    picture.taskId = record.taskId;
    CopyToField(picture.savedName, FieldText(record.savedName));
    CopyToField(picture.fileName, FieldText(record.fileName));
    CopyToField(picture.notes, FieldText(record.notes));
    const std::string_view referrer = FieldText(record.referrer);
    // The referrer is limited to 233 bytes, one less than its stored field, at the length
    // Utf8CutLength gives. The other texts are cut by CopyToField to their own widths.
    picture.referrer.assign(referrer.substr(0, Utf8CutLength(referrer, sizeof record.referrer - 1)));
    picture.fileDate = record.fileDate;
    picture.downloadTime = record.downloadTime;
    picture.size = record.size;
    picture.width = record.width;
    picture.height = record.height;
    picture.dpi = record.dpi;
    picture.depth = record.depth;
    picture.frames = record.frames;
    picture.state = record.state;
    picture.reserved = record.reserved;
    picture.type = record.type;
    return picture;
}

} // namespace fotorake
