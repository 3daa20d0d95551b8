/*
 * Writes and reads the side file that keeps the whole url, postData and referrer of queued links
 * whose fields are too long for the queue file. A writer starts from PauseLongFieldsHeader and
 * calls AppendPauseLongFields for each link with its queue index. A reader maps the file by index
 * with ReadPauseLongFields, then calls RestorePauseLongFields for each decoded link whose index
 * has a record.
 */
#include "engine/pause_long_fields.h"

#include <array>

#include "platform/little_endian.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// The explicit length keeps the trailing zero byte inside the magic.
constexpr std::string_view kMagic{"FRL0100\0", 8};
// The queue file's url, postData and referrer fields keep this many bytes before their NUL.
constexpr std::size_t kFieldBytes = 255;
// No field the crawl keeps is longer: a larger length is damage, not an address.
constexpr std::uint32_t kLongestField = 64 * 1024;

void AppendLe32(std::string& file, std::uint32_t value)
{
    std::array<char, 4> bytes{};
    PutLe32(bytes, 0, value);
    file.append(bytes.data(), bytes.size());
}

bool TakeLe32(std::string_view& file, std::uint32_t& value)
{
    if (file.size() < 4)
        return false;
    value = GetLe32(std::span<const char>(file.data(), 4), 0);
    file.remove_prefix(4);
    return true;
}

bool TakeText(std::string_view& file, std::string& text)
{
    std::uint32_t length = 0;
    // A length over kLongestField, or over the bytes left, ends the reading; nothing is allocated
    // for it and nothing is sliced past the end.
    if (!TakeLe32(file, length) || length > kLongestField || file.size() < length)
        return false;
    text.assign(file.substr(0, length));
    file.remove_prefix(length);
    return true;
}

// The whole field replaces the cut one only when the cut one is its beginning.
void Restore(std::string& cut, const std::string& whole)
{
    // Three conditions must hold. The stored whole must be longer, it must begin with the cut
    // text, and the cut text must be exactly as long as Utf8CutLength reports for the whole at
    // kFieldBytes.
    if (whole.size() > cut.size() && whole.starts_with(cut) && cut.size() == Utf8CutLength(whole, kFieldBytes))
        cut = whole;
}
} // namespace

std::string PauseLongFieldsHeader()
{
    return std::string(kMagic);
}

void AppendPauseLongFields(std::string& file, std::uint32_t index, const LinkRecord& link)
{
    if (link.url.size() <= kFieldBytes && link.postData.size() <= kFieldBytes && link.referrer.size() <= kFieldBytes)
        return;
    AppendLe32(file, index);
    for (const std::string* field : {&link.url, &link.postData, &link.referrer})
    {
        AppendLe32(file, static_cast<std::uint32_t>(field->size()));
        file += *field;
    }
}

std::unordered_map<std::uint32_t, PauseLongFields> ReadPauseLongFields(std::string_view file)
{
    std::unordered_map<std::uint32_t, PauseLongFields> records;
    if (!file.starts_with(kMagic))
        return records;
    file.remove_prefix(kMagic.size());
    for (;;)
    {
        std::uint32_t index = 0;
        PauseLongFields fields;
        if (!TakeLe32(file, index) || !TakeText(file, fields.url) || !TakeText(file, fields.postData) ||
            !TakeText(file, fields.referrer))
            return records;
        // A repeated index keeps its last record.
        records[index] = std::move(fields);
    }
}

void RestorePauseLongFields(LinkRecord& link, const PauseLongFields& fields)
{
    Restore(link.url, fields.url);
    Restore(link.postData, fields.postData);
    Restore(link.referrer, fields.referrer);
}

} // namespace fotorake
