/*
 * Builds the picture database record for a picture a worker has stored. It draws on the link that
 * led to the picture, the transfer's image facts and response headers, and the name the picture
 * was stored under. A local helper turns the response's Last-Modified fields into seconds since
 * 1970 for the record's file date.
 */
#include "engine/run_picture_record.h"

#include <ctime>

#include "engine/transfer.h"
#include "model/stored_picture_type.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// The Last-Modified time as seconds since 1970, its fields read as local time. No date gives 0.
std::int32_t FileDateOf(const SystemTime& time)
{
    // The time is compared with a value-initialised SystemTime, so a response without the header
    // never reaches mktime, which would otherwise read year 0 as a real date.
    if (time == SystemTime{})
        return 0;
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    // A value of -1 lets mktime work out whether summer time applied on that date, so a local
    // summer time is not shifted by an hour.
    parts.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&parts);
    // mktime returns -1 when it cannot represent the time; that is stored as 0, the same as no
    // date.
    return seconds == static_cast<std::time_t>(-1) ? 0 : static_cast<std::int32_t>(seconds);
}
} // namespace

PictureFileRecord MakePictureRecord(const LinkRecord& link, const Transfer& transfer, std::string_view storedName,
                                    std::int64_t received)
{
    const ImageInfo& facts = transfer.Facts();
    PictureFileRecord record{};
    record.taskId = link.taskId;
    CopyToField(record.notes, link.text);
    CopyToField(record.savedName, storedName);
    CopyToField(record.fileName, FieldText(facts.urlName));
    record.fileDate = FileDateOf(transfer.Response().lastModified);
    CopyToField(record.referrer, link.referrer);
    record.frames = FrameCountField(facts.frames);
    record.width = static_cast<std::int32_t>(facts.width);
    record.height = static_cast<std::int32_t>(facts.height);
    record.dpi = static_cast<std::int32_t>(facts.dpi);
    record.depth = static_cast<std::uint8_t>(facts.bitsPerPixel);
    const std::uint32_t announced = transfer.Response().contentLength;
    // The announced Content-Length wins. The received count is used only when the response
    // announced 0, so a response of 52000 received bytes with no length is recorded as size 52000.
    record.size = static_cast<std::int32_t>(announced > 0 ? announced : static_cast<std::uint32_t>(received));
    // The type follows the stored name, not the URL's name or the decoded image facts.
    record.type = PictureTypeOfStoredName(storedName);
    return record;
}

} // namespace fotorake
