#include "cli/option_ranges.h"

#include <span>

namespace fotorake
{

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
};
// Keys of ours, one a line.
const OptionRange kAddedRanges[] = {
    {"DOWNLOAD", "UPDATE", kSwitch},              // skip the picture addresses earlier runs stored
    {"DOWNLOAD", "ROBOTS", kSwitch},              // keep to robots.txt
    {"DOWNLOAD", "PERHOST", {0, 50}},             // connections to one host at once; 0: no cap
    {"DOWNLOAD", "PAGEMB", {1, 1024}},            // a page is read up to this many MiB
    {"DOWNLOAD", "DELAYMS", {0, 999'999}},        // pause between connections in milliseconds
    {"DOWNLOAD", "EXTENDEDLINKS", kSwitch},       // the extended link pass
    {"DOWNLOAD", "SRCSETLARGEST", kSwitch},       // of a srcset, only the largest candidate
    {"DOWNLOAD", "CLASSICONLY", kSwitch},         // ask servers for JPEG, PNG and GIF, never WebP or AVIF
    {"DOWNLOAD", "SCRIPTFETCHES", {0, 1024}},     // requests a page's scripts may have fetched
    {"DOWNLOAD", "SCRIPTFETCHSECONDS", {1, 600}}, // time for all of a page's script fetches
    {"DOWNLOAD", "SCRIPTFETCHKB", {1, 1024}},     // the most read of one answer to a script, in KiB
    {"DOWNLOAD", "SCROLLROUNDS", {0, 100}},       // scrolls to a page's end while its scripts add elements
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
    for (const std::span<const OptionRange> table :
         {std::span<const OptionRange>(kRanges), std::span<const OptionRange>(kAddedRanges)})
    {
        for (const auto& entry : table)
        {
            if (entry.section == section && entry.key == key)
                return entry.range;
        }
    }
    return std::nullopt;
}

} // namespace fotorake
