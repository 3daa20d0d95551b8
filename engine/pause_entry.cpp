/*
 * Converts a queued link to and from its fixed 844-byte queue-file record. The three integers are
 * stored as unsigned 32-bit little-endian values, so negative ones come back as they were.
 */
#include "engine/pause_entry.h"

#include <cstdint>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
constexpr std::size_t kTaskIdOffset = 0;
constexpr std::size_t kClassHintOffset = 4;
constexpr std::size_t kLevelOffset = 8;
constexpr std::size_t kTextOffset = 12;
constexpr std::size_t kTextWidth = 64;
constexpr std::size_t kUrlOffset = 76;
constexpr std::size_t kPostDataOffset = 332;
constexpr std::size_t kReferrerOffset = 588;
constexpr std::size_t kLongTextWidth = 256;
// Each field starts where the one before it ends (12 + 64 = 76, 76 + 256 = 332, 332 + 256 = 588),
// and the last ends at 588 + 256 = 844. Any change to a width or an offset must keep this sum.
static_assert(kReferrerOffset + kLongTextWidth == kPauseEntrySize);

std::string GetText(const PauseEntryBytes& bytes, std::size_t offset, std::size_t width)
{
    // strnlen stops at the field's width. A field filled to the edge with no NUL is read as
    // exactly `width` bytes and never runs into the next field.
    const char* field = bytes.data() + offset;
    return std::string(field, strnlen(field, width));
}
} // namespace

PauseEntryBytes EncodePauseEntry(const LinkRecord& link)
{
    // The record starts zeroed, so every byte past a copied text stays zero.
    PauseEntryBytes bytes{};
    PutLe32(bytes, kTaskIdOffset, static_cast<std::uint32_t>(link.taskId));
    PutLe32(bytes, kClassHintOffset, static_cast<std::uint32_t>(link.classHint));
    PutLe32(bytes, kLevelOffset, static_cast<std::uint32_t>(link.level));
    CopyToField(bytes.data() + kTextOffset, kTextWidth, link.text);
    CopyToField(bytes.data() + kUrlOffset, kLongTextWidth, link.url);
    CopyToField(bytes.data() + kPostDataOffset, kLongTextWidth, link.postData);
    CopyToField(bytes.data() + kReferrerOffset, kLongTextWidth, link.referrer);
    return bytes;
}

LinkRecord DecodePauseEntry(const PauseEntryBytes& bytes)
{
    LinkRecord link;
    link.taskId = static_cast<std::int32_t>(GetLe32(bytes, kTaskIdOffset));
    link.classHint = static_cast<std::int32_t>(GetLe32(bytes, kClassHintOffset));
    link.level = static_cast<std::int32_t>(GetLe32(bytes, kLevelOffset));
    link.text = GetText(bytes, kTextOffset, kTextWidth);
    link.url = GetText(bytes, kUrlOffset, kLongTextWidth);
    link.postData = GetText(bytes, kPostDataOffset, kLongTextWidth);
    link.referrer = GetText(bytes, kReferrerOffset, kLongTextWidth);
    return link;
}

} // namespace fotorake
