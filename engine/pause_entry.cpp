#include "engine/pause_entry.h"

#include <cstdint>
#include <cstring>

#include "platform/text_field.h"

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
static_assert(kReferrerOffset + kLongTextWidth == kPauseEntrySize);

void PutInt32(PauseEntryBytes& bytes, std::size_t offset, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::int32_t GetInt32(const PauseEntryBytes& bytes, std::size_t offset)
{
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

std::string GetText(const PauseEntryBytes& bytes, std::size_t offset, std::size_t width)
{
    const char* field = bytes.data() + offset;
    return std::string(field, strnlen(field, width));
}
} // namespace

PauseEntryBytes EncodePauseEntry(const _LinkInfo& link)
{
    PauseEntryBytes bytes{};
    PutInt32(bytes, kTaskIdOffset, link.taskId);
    PutInt32(bytes, kClassHintOffset, link.classHint);
    PutInt32(bytes, kLevelOffset, link.level);
    CopyToField(bytes.data() + kTextOffset, kTextWidth, link.text);
    CopyToField(bytes.data() + kUrlOffset, kLongTextWidth, link.url);
    CopyToField(bytes.data() + kPostDataOffset, kLongTextWidth, link.postData);
    CopyToField(bytes.data() + kReferrerOffset, kLongTextWidth, link.referrer);
    return bytes;
}

_LinkInfo DecodePauseEntry(const PauseEntryBytes& bytes)
{
    _LinkInfo link;
    link.taskId = GetInt32(bytes, kTaskIdOffset);
    link.classHint = GetInt32(bytes, kClassHintOffset);
    link.level = GetInt32(bytes, kLevelOffset);
    link.text = GetText(bytes, kTextOffset, kTextWidth);
    link.url = GetText(bytes, kUrlOffset, kLongTextWidth);
    link.postData = GetText(bytes, kPostDataOffset, kLongTextWidth);
    link.referrer = GetText(bytes, kReferrerOffset, kLongTextWidth);
    return link;
}
