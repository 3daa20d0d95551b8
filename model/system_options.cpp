/*
 * Reads, writes, lists and sets the system options through one key table, so all four paths share
 * the same sections, keys and order. Each table row names a section and key and says how its value
 * is kept; integer and text rows also point at the SystemOptions member they fill, while the port
 * and the millisecond pause are handled by name in each switch. Every path that changes fields
 * ends in ApplyRanges, which clamps the download limits. Reading takes its fallbacks from a
 * freshly constructed SystemOptions. Writing removes DELAYMS from the store when the pause is
 * unset.
 */
#include "model/system_options.h"

#include <charconv>
#include <vector>

#include "platform/settings_store.h"

namespace fotorake
{

namespace
{
enum class KeyKind
{
    Integer,
    Text,
    Port,
    DelayMs, // a number, or unset
};

// Integer rows set only integer and Text rows set only text; Port and DelayMs rows leave both
// null, so a new row of those kinds needs its own case in every switch.
struct KeyDescription
{
    std::string_view section;
    std::string_view key;
    KeyKind kind;
    std::int64_t SystemOptions::*integer;
    std::string SystemOptions::*text;
};

// Every key in the order the options are read and written.
const KeyDescription kKeys[] = {
    {"CONNECTION", "USEPROXY", KeyKind::Integer, &SystemOptions::useProxy, nullptr},
    {"CONNECTION", "PROXYADDRESS", KeyKind::Text, nullptr, &SystemOptions::proxyAddress},
    {"CONNECTION", "PROXYPORT", KeyKind::Port, nullptr, nullptr},
    {"CONNECTION", "PROXYUSER", KeyKind::Text, nullptr, &SystemOptions::proxyUser},
    {"CONNECTION", "PROXYPASSWD", KeyKind::Text, nullptr, &SystemOptions::proxyPassword},
    {"CONNECTION", "AGENT", KeyKind::Text, nullptr, &SystemOptions::agent},
    {"DOWNLOAD", "THREAD", KeyKind::Integer, &SystemOptions::threads, nullptr},
    {"DOWNLOAD", "DELAY", KeyKind::Integer, &SystemOptions::delay, nullptr},
    {"DOWNLOAD", "FREESPACE", KeyKind::Integer, &SystemOptions::freeSpace, nullptr},
    {"DOWNLOAD", "RETRY", KeyKind::Integer, &SystemOptions::retry, nullptr},
    {"DOWNLOAD", "TIMEOUT", KeyKind::Integer, &SystemOptions::timeout, nullptr},
    {"DOWNLOAD", "NOCOOKIE", KeyKind::Integer, &SystemOptions::noCookie, nullptr},
    {"DOWNLOAD", "UPDATE", KeyKind::Integer, &SystemOptions::update, nullptr},
    {"DOWNLOAD", "EXTENDEDLINKS", KeyKind::Integer, &SystemOptions::extendedLinks, nullptr},
    {"DOWNLOAD", "SRCSETLARGEST", KeyKind::Integer, &SystemOptions::srcsetLargest, nullptr},
    {"DOWNLOAD", "ROBOTS", KeyKind::Integer, &SystemOptions::robots, nullptr},
    {"DOWNLOAD", "PERHOST", KeyKind::Integer, &SystemOptions::perHost, nullptr},
    {"DOWNLOAD", "PAGEMB", KeyKind::Integer, &SystemOptions::pageMegabytes, nullptr},
    {"DOWNLOAD", "CLASSICONLY", KeyKind::Integer, &SystemOptions::classicFormats, nullptr},
    {"DOWNLOAD", "SCRIPTFETCHES", KeyKind::Integer, &SystemOptions::scriptFetches, nullptr},
    {"DOWNLOAD", "SCRIPTFETCHSECONDS", KeyKind::Integer, &SystemOptions::scriptFetchSeconds, nullptr},
    {"DOWNLOAD", "SCRIPTFETCHKB", KeyKind::Integer, &SystemOptions::scriptFetchKilobytes, nullptr},
    {"DOWNLOAD", "SCROLLROUNDS", KeyKind::Integer, &SystemOptions::scrollRounds, nullptr},
    {"DOWNLOAD", "DELAYMS", KeyKind::DelayMs, nullptr, nullptr},
    {"DIAL", "AUTODAIL", KeyKind::Integer, &SystemOptions::autoDial, nullptr},
    {"DIAL", "AUTODISCONNECT", KeyKind::Integer, &SystemOptions::autoDisconnect, nullptr},
    {"DIAL", "RETRY", KeyKind::Integer, &SystemOptions::dialRetry, nullptr},
    {"BROWSER", "PICPERPAGE", KeyKind::Integer, &SystemOptions::picturesPerPage, nullptr},
    {"BROWSER", "THUMBWIDTH", KeyKind::Integer, &SystemOptions::thumbWidth, nullptr},
    {"BROWSER", "THUMBHEIGHT", KeyKind::Integer, &SystemOptions::thumbHeight, nullptr},
    {"BROWSER", "AUTOSEL", KeyKind::Integer, &SystemOptions::autoSelect, nullptr},
    {"BROWSER", "SAVETHUMB", KeyKind::Integer, &SystemOptions::saveThumb, nullptr},
    {"BROWSER", "FITPAGE", KeyKind::Integer, &SystemOptions::fitPage, nullptr},
    {"BROWSER", "EXTVIEWER", KeyKind::Text, nullptr, &SystemOptions::externalViewer},
};

// The port is kept as decimal text: the leading digits count, anything else reads as 0.
std::uint32_t PortFromText(const std::string& text)
{
    // from_chars stops at the first non-digit and leaves port at 0 when it reads no number, so
    // "8080x" gives 8080, while "", "x", "-1" and a value too large for 32 bits give 0.
    std::uint32_t port = 0;
    std::from_chars(text.data(), text.data() + text.size(), port);
    return port;
}

std::optional<std::int64_t> IntegerFromText(const std::string& text)
{
    std::int64_t value = 0;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, value);
    // Unlike the port, an integer must fill the whole text: "12" gives 12, but "12a", "" or a
    // value beyond int64 give none.
    if (text.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}
} // namespace

std::int64_t SystemOptions::Limit(std::int64_t value, std::int64_t maximum)
{
    // With maximum 50: -1 gives 50, 70 gives 50, and 0 and 50 stay as they are.
    return value < 0 || value > maximum ? maximum : value;
}

void SystemOptions::ApplyRanges()
{
    // Only these download limits are clamped; flags such as noCookie and update, and the DIAL and
    // BROWSER values, are kept as read or set.
    threads = Limit(threads, 50);
    delay = Limit(delay, 999);
    freeSpace = Limit(freeSpace, 999);
    retry = Limit(retry, 99);
    timeout = Limit(timeout, 999);
    robots = Limit(robots, 1);
    perHost = Limit(perHost, 50);
    // Limit has already turned negatives into the maximum, and max then lifts 0 to 1: -5 gives
    // 1024, 0 gives 1.
    pageMegabytes = std::max<std::int64_t>(Limit(pageMegabytes, 1024), 1);
    scriptFetches = Limit(scriptFetches, 1024);
    scriptFetchSeconds = std::max<std::int64_t>(Limit(scriptFetchSeconds, 600), 1);
    scriptFetchKilobytes = std::max<std::int64_t>(Limit(scriptFetchKilobytes, 1024), 1);
    scrollRounds = Limit(scrollRounds, 100);
    // An unset pause stays unset; a set one is clamped like the others, so -1 becomes
    // kLongestDelayMs.
    if (delayMs)
        delayMs = Limit(*delayMs, kLongestDelayMs);
}

int SystemOptions::ReadSysOptions(const SettingsStore& store)
{
    // The member initialisers are the only defaults; a missing integer or text key reads as the
    // value of a default-constructed object.
    const SystemOptions defaults;
    for (const auto& description : kKeys)
    {
        const std::string section(description.section);
        const std::string key(description.key);
        switch (description.kind)
        {
        case KeyKind::Integer:
            this->*description.integer = store.GetInt(section, key, defaults.*description.integer);
            break;
        case KeyKind::Text:
            this->*description.text = store.GetString(section, key, defaults.*description.text);
            break;
        case KeyKind::Port:
            // A missing key reads as "", which gives port 0 here and an unset pause below.
            proxyPort = PortFromText(store.GetString(section, key, ""));
            break;
        case KeyKind::DelayMs:
            delayMs = IntegerFromText(store.GetString(section, key, ""));
            break;
        }
    }
    ApplyRanges();
    return 1;
}

int SystemOptions::WriteSysOptions(SettingsStore& store)
{
    // Clamping before listing makes the store receive the same in-range values that the object
    // keeps.
    ApplyRanges();
    for (const auto& entry : Entries())
        store.Set(std::string(entry.section), std::string(entry.key), entry.value);
    // An unset pause in milliseconds leaves no key behind, so that DELAY's rule holds.
    if (!delayMs)
        store.Remove("DOWNLOAD", "DELAYMS");
    // 1 only when Flush succeeds.
    return store.Flush() ? 1 : 0;
}

std::vector<SystemOptions::Entry> SystemOptions::Entries() const
{
    // One entry per table row in table order, so DOWNLOAD/RETRY and DIAL/RETRY are listed as two
    // separate entries.
    std::vector<Entry> entries;
    for (const auto& description : kKeys)
    {
        std::string value;
        switch (description.kind)
        {
        case KeyKind::Integer:
            value = std::to_string(this->*description.integer);
            break;
        case KeyKind::Text:
            value = this->*description.text;
            break;
        case KeyKind::Port:
            value = std::to_string(proxyPort);
            break;
        case KeyKind::DelayMs:
            // An unset pause is listed as empty text, which SetFromText reads back as unset.
            value = delayMs ? std::to_string(*delayMs) : std::string();
            break;
        }
        entries.push_back({description.section, description.key, std::move(value)});
    }
    return entries;
}

bool SystemOptions::SetFromText(std::string_view section, std::string_view key, const std::string& text)
{
    for (const auto& description : kKeys)
    {
        // Both section and key must match, since RETRY occurs under DOWNLOAD and under DIAL.
        if (description.section != section || description.key != key)
            continue;
        switch (description.kind)
        {
        case KeyKind::Integer:
        {
            const auto value = IntegerFromText(text);
            // Non-numeric text leaves the field untouched and returns false, without applying
            // ranges.
            if (!value)
                return false;
            this->*description.integer = *value;
            break;
        }
        case KeyKind::Text:
            this->*description.text = text;
            break;
        case KeyKind::Port:
            proxyPort = PortFromText(text);
            break;
        case KeyKind::DelayMs:
        {
            // Empty text unsets it.
            const auto value = IntegerFromText(text);
            // "" unsets the pause, "250" sets 250, and "abc" is refused.
            if (!value && !text.empty())
                return false;
            delayMs = value;
            break;
        }
        }
        // Clamping follows the store, so setting DOWNLOAD/THREAD to "80" leaves 50 and still
        // returns true.
        ApplyRanges();
        return true;
    }
    // No row has this section and key.
    return false;
}

} // namespace fotorake
