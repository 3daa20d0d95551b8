#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

class SettingsStore;

// The system options: connection, proxy, agent, download limits, dial-up, browser and viewer settings.
// Read at start-up; written when the user confirms the options.
class SystemOptions
{
public:
    // CONNECTION
    std::int64_t useProxy = 0;
    std::string proxyAddress;
    std::uint32_t proxyPort = 0; // kept as decimal text; missing reads as 0
    std::string proxyUser;
    std::string proxyPassword;
    std::string agent = "Fotorake 1.0";
    // DOWNLOAD
    std::int64_t threads = 5;    // at most 50
    std::int64_t delay = 5;      // seconds between connections, at most 999
    std::int64_t freeSpace = 20; // megabytes, at most 999
    std::int64_t retry = 3;      // at most 99
    std::int64_t timeout = 180;  // seconds, at most 999
    std::int64_t noCookie = 0;
    std::int64_t update = 0;                  // 1: runs skip the picture addresses earlier runs stored
    std::int64_t extendedLinks = 1;           // the extended link pass (srcset, lazy attributes, CSS, og:image, frames)
    std::int64_t srcsetLargest = 0;           // of a srcset, only the largest candidate
    std::int64_t robots = 1;                  // keep to each host's robots.txt
    std::int64_t perHost = 0;                 // connections to one host at once, at most 50; 0: no cap
    std::int64_t pageMegabytes = 8;           // a page is read up to this many MiB, 1 to 1024; the rest is cut
    std::int64_t classicFormats = 0;          // 1: requests ask for the classic picture formats only
    std::int64_t scriptFetches = 32;          // requests a page's scripts may have fetched, at most 1024
    std::int64_t scriptFetchSeconds = 10;     // time for all of a page's script fetches, 1 to 600 s
    std::int64_t scriptFetchKilobytes = 1024; // the most read of one answer to a script, 1 to 1024 KiB
    std::int64_t scrollRounds = 10;           // scrolls to a page's end while its scripts add elements, at most 100
    std::optional<std::int64_t> delayMs;      // pause between connections in milliseconds; unset: DELAY's rule
    // DIAL: kept and written back, used nowhere else
    std::int64_t autoDial = 0;
    std::int64_t autoDisconnect = 0;
    std::int64_t dialRetry = 0;
    // BROWSER
    std::int64_t picturesPerPage = 24;
    std::int64_t thumbWidth = 100; // cell width; thumbnails are made 10 pixels narrower
    std::int64_t thumbHeight = 90; // cell height; thumbnails are made 10 pixels lower
    std::int64_t autoSelect = 1;
    std::int64_t saveThumb = 1;
    std::int64_t fitPage = 1;
    std::string externalViewer;

    // 1, or 0 when reading failed part-way (the fields keep what they had).
    int ReadSysOptions(const SettingsStore& store);
    // 1, or 0 when writing failed.
    int WriteSysOptions(SettingsStore& store);

    // The keys in their fixed order, as "SECTION/KEY", with the current value as text.
    struct Entry
    {
        std::string_view section;
        std::string_view key;
        std::string value;
    };
    [[nodiscard]] std::vector<Entry> Entries() const;
    // Sets one key from its text (range rule applied); false when the key is unknown or the text is not
    // a number where one is needed.
    [[nodiscard]] bool SetFromText(std::string_view section, std::string_view key, const std::string& text);

    static constexpr std::int64_t kLongestDelayMs = 999'999;

    // The pause between two connections of a worker: DELAYMS when set, else DELAY seconds, 100 ms for 0.
    [[nodiscard]] std::int64_t PauseMilliseconds() const
    {
        if (delayMs)
            return *delayMs;
        return delay > 0 ? delay * 1000 : 100;
    }

    // The range rule: above the maximum, or negative (compared as unsigned), becomes the maximum.
    [[nodiscard]] static std::int64_t Limit(std::int64_t value, std::int64_t maximum);

private:
    void ApplyRanges();
};

} // namespace fotorake
