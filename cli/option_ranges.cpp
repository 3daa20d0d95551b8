#include "cli/option_ranges.h"

namespace
{
struct OptionRange
{
    std::string_view section;
    std::string_view key;
    ValueRange range;
};

constexpr ValueRange kSwitch{0, 1};

const OptionRange kRanges[] = {
    {"CONNECTION", "USEPROXY", kSwitch}, {"CONNECTION", "PROXYPORT", {0, 65535}}, {"DOWNLOAD", "THREAD", {1, 50}},
    {"DOWNLOAD", "DELAY", {0, 999}},     {"DOWNLOAD", "FREESPACE", {0, 999}},     {"DOWNLOAD", "RETRY", {0, 99}},
    {"DOWNLOAD", "TIMEOUT", {1, 999}},   {"DOWNLOAD", "NOCOOKIE", kSwitch},       {"BROWSER", "PICPERPAGE", {1, 500}},
    {"BROWSER", "AUTOSEL", kSwitch},     {"BROWSER", "SAVETHUMB", kSwitch},       {"BROWSER", "FITPAGE", kSwitch},
    {"DOWNLOAD", "ROBOTS", kSwitch},     {"DOWNLOAD", "PERHOST", {0, 50}},        {"DOWNLOAD", "DELAYMS", {0, 999'999}},
};
struct OptionName
{
    std::string_view section;
    std::string_view key;
};

const OptionName kTextOptions[] = {{"CONNECTION", "PROXYADDRESS"},
                                   {"CONNECTION", "PROXYUSER"},
                                   {"CONNECTION", "PROXYPASSWD"},
                                   {"CONNECTION", "AGENT"},
                                   {"BROWSER", "EXTVIEWER"}};
} // namespace

bool MayUnsetSystemOption(std::string_view section, std::string_view key)
{
    return section == "DOWNLOAD" && key == "DELAYMS";
}

bool IsTextSystemOption(std::string_view section, std::string_view key)
{
    for (const OptionName& text : kTextOptions)
    {
        if (text.section == section && text.key == key)
            return true;
    }
    return false;
}

std::optional<ValueRange> SystemOptionRange(std::string_view section, std::string_view key)
{
    for (const auto& entry : kRanges)
    {
        if (entry.section == section && entry.key == key)
            return entry.range;
    }
    return std::nullopt;
}
