/*
 * Describes each editable profile field by its name, kind and byte offset in ProfileRecord, and
 * reads or writes fields through those offsets, so one table drives both listing and setting.
 * ProfileFieldNumber copies the bytes out by kind, and ProfileFieldText adds the name case.
 * SetProfileField finds the field by name, checks the value against the full range of its kind and
 * stores it narrowed back to that width. A new field needs only a table row whose kind matches the
 * member's real size, because exactly that many bytes are copied.
 */
#include "cli/profile_fields.h"

#include <cstddef>
#include <cstring>

#include "cli/args.h"
#include "cli/value_range.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
using Kind = ProfileField::Kind;

// The order here is the order ProfileFields returns. Each offset must name a member of the size
// its kind implies: one byte for switches and U8, two for I16, four for U32. Otherwise the copies
// would spill into neighbouring members.
const ProfileField kFields[] = {
    {"name", Kind::Text, offsetof(ProfileRecord, name)},
    {"minSize", Kind::U32, offsetof(ProfileRecord, minSize)},
    {"maxSize", Kind::U32, offsetof(ProfileRecord, maxSize)},
    {"minDepth", Kind::U8, offsetof(ProfileRecord, minDepth)},
    {"maxDepth", Kind::U8, offsetof(ProfileRecord, maxDepth)},
    {"minWidth", Kind::U32, offsetof(ProfileRecord, minWidth)},
    {"maxWidth", Kind::U32, offsetof(ProfileRecord, maxWidth)},
    {"minHeight", Kind::U32, offsetof(ProfileRecord, minHeight)},
    {"maxHeight", Kind::U32, offsetof(ProfileRecord, maxHeight)},
    {"getJpg", Kind::Switch, offsetof(ProfileRecord, getJpg)},
    {"minDpi", Kind::I16, offsetof(ProfileRecord, minDpi)},
    {"maxDpi", Kind::I16, offsetof(ProfileRecord, maxDpi)},
    {"getGif", Kind::Switch, offsetof(ProfileRecord, getGif)},
    {"onlyAnimatedGif", Kind::Switch, offsetof(ProfileRecord, onlyAnimatedGif)},
    {"getBmp", Kind::Switch, offsetof(ProfileRecord, getBmp)},
    {"getTif", Kind::Switch, offsetof(ProfileRecord, getTif)},
    {"getPcx", Kind::Switch, offsetof(ProfileRecord, getPcx)},
    {"getPng", Kind::Switch, offsetof(ProfileRecord, getPng)},
    {"getMpg", Kind::Switch, offsetof(ProfileRecord, getMpg)},
    {"getRm", Kind::Switch, offsetof(ProfileRecord, getRm)},
    {"getAvi", Kind::Switch, offsetof(ProfileRecord, getAvi)},
    {"getWmf", Kind::Switch, offsetof(ProfileRecord, getWmf)},
    {"getAsf", Kind::Switch, offsetof(ProfileRecord, getAsf)},
    {"getWebp", Kind::InvertedSwitch, offsetof(ProfileRecord, skipWebp)},
    {"getAvif", Kind::InvertedSwitch, offsetof(ProfileRecord, skipAvif)},
    {"getSvg", Kind::Switch, offsetof(ProfileRecord, getSvg)},
    {"onlyAnimations", Kind::Switch, offsetof(ProfileRecord, onlyAnimations)},
};

// Each range is the whole span of the storage width, so any value that fits is accepted: U8 takes
// 255 and refuses 256. Text falls through to {0, 0}, but SetProfileField handles the name before
// it asks for a range.
ValueRange RangeOf(Kind kind)
{
    switch (kind)
    {
    case Kind::Switch:
    case Kind::InvertedSwitch:
        return {0, 1};
    case Kind::U8:
        return {0, 255};
    case Kind::I16:
        return {-32768, 32767};
    case Kind::U32:
        return {0, 4294967295};
    case Kind::Text:
        break;
    }
    return {0, 0};
}

// The offset comes from offsetof on ProfileRecord, so the pointer stays inside the record.
const unsigned char* BytesAt(const ProfileRecord& profile, std::size_t offset)
{
    return reinterpret_cast<const unsigned char*>(&profile) + offset;
}
} // namespace

std::span<const ProfileField> ProfileFields()
{
    return kFields;
}

std::int64_t ProfileFieldNumber(const ProfileRecord& profile, const ProfileField& field)
{
    const unsigned char* bytes = BytesAt(profile, field.offset);
    switch (field.kind)
    {
    case Kind::Switch:
    case Kind::U8:
        return bytes[0];
    case Kind::InvertedSwitch:
        // A stored 0 reads as 1 and any other byte as 0, so "taken" shows as 1 to the user.
        return bytes[0] == 0 ? 1 : 0;
    case Kind::I16:
    {
        std::int16_t value = 0;
        // memcpy makes the read independent of the member's alignment within the record.
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    case Kind::U32:
    {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    case Kind::Text:
        break;
    }
    return 0;
}

std::string ProfileFieldText(const ProfileRecord& profile, const ProfileField& field)
{
    // Only the "name" entry has Kind::Text, so it is read from the member itself rather than
    // through the offset.
    if (field.kind == Kind::Text)
        return std::string(FieldText(profile.name));
    return std::to_string(ProfileFieldNumber(profile, field));
}

std::string SetProfileField(ProfileRecord& profile, std::string_view assignment)
{
    // The split is at the first '=', so "name=a=b" sets the name to "a=b".
    const auto equals = assignment.find('=');
    if (equals == std::string_view::npos)
        return "expected FIELD=VALUE, got " + std::string(assignment);
    const std::string_view name = assignment.substr(0, equals);
    const std::string text(assignment.substr(equals + 1));
    // The first entry whose name matches exactly is used; names are compared case-sensitively.
    for (const auto& field : kFields)
    {
        if (field.name != name)
            continue;
        if (field.kind == Kind::Text)
        {
            CopyToField(profile.name, text);
            return {};
        }
        const ValueRange range = RangeOf(field.kind);
        const auto value = ParseInRange(text, range);
        // A value that is not a number, or is out of range, returns the message before anything is
        // written, so a failed assignment leaves the record as it was.
        if (!value)
            return RangeMessage(name, range, text);
        auto* bytes = reinterpret_cast<unsigned char*>(&profile) + field.offset;
        if (field.kind == Kind::I16)
        {
            // The range check keeps the value within the width, so the cast does not change it: -5
            // is stored as the int16_t -5.
            const auto narrow = static_cast<std::int16_t>(*value);
            std::memcpy(bytes, &narrow, sizeof narrow);
        }
        else if (field.kind == Kind::U32)
        {
            const auto narrow = static_cast<std::uint32_t>(*value);
            std::memcpy(bytes, &narrow, sizeof narrow);
        }
        else if (field.kind == Kind::InvertedSwitch)
        {
            // "getWebp=1" stores 0 and "getWebp=0" stores 1, which is the reverse of the read in
            // ProfileFieldNumber.
            bytes[0] = *value == 0 ? 1 : 0;
        }
        else
        {
            bytes[0] = static_cast<unsigned char>(*value);
        }
        return {};
    }
    // Reached only when no entry's name matched.
    return "unknown profile field: " + std::string(name);
}

} // namespace fotorake
