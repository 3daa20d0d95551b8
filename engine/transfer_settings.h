#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "model/profile_record.h"

namespace fotorake
{

class SystemOptions;
class ConnectionBoard;
class CurlCookieShare;
class RunObserver;
class StoredNameIndex;
struct RunCounters;

enum class AccessType
{
    Direct,
    Proxy,
};

// The largest size a picture record can hold.
inline constexpr std::int64_t kPictureRecordSizeCap = std::numeric_limits<std::int32_t>::max();

// What one Transfer works with, given to it whole when its session opens: the connection settings,
// the limits of a transfer and where its figures go.
struct TransferSettings
{
    std::string proxyAddress; // "host:port"
    std::string proxyUser;
    std::string proxyPassword;
    std::string agent;
    AccessType accessType = AccessType::Direct;
    std::int32_t timeout = 180'000;      // milliseconds; 0 waits without limit
    bool noCookie = false;               // neither send nor keep cookies
    bool classicFormats = false;         // ask for JPEG, PNG and GIF only, whatever the profile takes
    CurlCookieShare* cookies = nullptr;  // the run's cookie engine; null: one of the client's own
    std::string trustedAuthorityFile;    // extra CA certificates (PEM) to trust; tests set it
    std::filesystem::path pictureFolder; // the project's files folder

    std::int32_t attempts = 1; // tries of a send before giving up
    // The most bytes of a picture that are read; a picture record's size field holds no more. Lower
    // only in tests, which cannot afford gigabytes.
    std::int64_t pictureSizeCap = kPictureRecordSizeCap;
    std::int32_t flushThreshold = 10240; // picture bytes gathered before they are written
    // A page is read up to this many bytes; the rest of a larger one is left unread and the page cut.
    std::size_t pageSizeCap = std::size_t{8} << 20;

    // Where progress and figures go; each may be null.
    RunObserver* observer = nullptr;
    int statusItem = 0;                     // the worker's connection number for the observer and the board
    ConnectionBoard* connections = nullptr; // where the monitor samples what this connection does
    RunCounters* counters = nullptr;
    const StoredNameIndex* storedNames = nullptr; // the duplicate test
    // Asked before a picture is stored: false when the disk is short of space. Told when writing found
    // the disk full. Either may be empty.
    std::function<bool()> roomToStore;
    std::function<void()> diskFull;

    // Takes proxy, agent, timeout and cookie settings from the system options.
    void ApplySysOptions(const SystemOptions& options);
};

// The account and profile of the task whose links a transfer fetches.
struct TransferTask
{
    std::string siteUser;
    std::string sitePassword;
    ProfileRecord profile{};
};

} // namespace fotorake
