#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/profile_record.h"

namespace fotorake
{

// The fields of a profile that the command line lists and sets, by their record names.
struct ProfileField
{
    enum class Kind
    {
        Text,   // the name, cut to its field
        Switch, // 0 or 1
        // 0 or 1, stored the other way round: the record keeps 0 for "taken", as profiles written before
        // the switch existed do.
        InvertedSwitch,
        U8,
        I16,
        U32,
    };
    std::string_view name;
    Kind kind;
    std::size_t offset;
};

// Every field but the id and the reserved bytes, in record order; today's formats (getWebp, getAvif,
// getSvg, onlyAnimations) after the classic switches.
[[nodiscard]] std::span<const ProfileField> ProfileFields();

// A number field's value (the name has none).
[[nodiscard]] std::int64_t ProfileFieldNumber(const ProfileRecord& profile, const ProfileField& field);
[[nodiscard]] std::string ProfileFieldText(const ProfileRecord& profile, const ProfileField& field);

// Applies "FIELD=VALUE"; an empty result, or what is wrong with the assignment.
[[nodiscard]] std::string SetProfileField(ProfileRecord& profile, std::string_view assignment);

} // namespace fotorake
