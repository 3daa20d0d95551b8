#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/curl_client.h"
#include "engine/url_parser.h"
#include "engine/x_url_info.h"
#include "model/profile_info.h"
#include "picture/image_info.h"

class CSysOptions;
class HttpPictureFile;
class RunObserver;
class StoredNameIndex;
struct RunCounters;

// What a status text says; the numbers are the monitor's.
enum StatusKind : int
{
    kStatusConnect = 1,     // "Connect to %s"
    kStatusStart = 5,       // "Start download <%s>"
    kStatusResume = 6,      // "Resume download <%s>"
    kStatusDownloading = 7, // "Downloading <%s>", with the percentage received
    kStatusWaiting = 8,     // "Waiting..."
    kStatusAnalysing = 9,   // "Analyst URL: %s"
};

enum class AccessType
{
    Direct,
    Proxy,
};

// One download worker's HTTP client. It keeps one connection to the site last used and one request at
// a time; it fetches a page into its buffer, a picture into a file of the picture folder (typed, tested
// against the profile and for duplicates before anything is written), or the rest of a picture that
// stopped half-way. Used by its worker's thread only; RequestStop may come from any thread.
class CXInternet
{
public:
    // The transfer buffer; a page keeps at most one byte less, for its terminating zero.
    static constexpr std::size_t kBufferSize = 262'144;
    // A picture is typed from this many leading bytes, or from all of it when it is shorter.
    static constexpr std::size_t kAnalysedBytes = 8192;
    // The largest size a picture record can hold.
    static constexpr std::int64_t kRecordSizeCap = std::numeric_limits<std::int32_t>::max();
    // Download and Resume: the disk is short of space; nothing was stored and the run is pausing.
    static constexpr std::int64_t kNoRoom = -4;

    CXInternet();
    ~CXInternet();
    CXInternet(const CXInternet&) = delete;
    CXInternet& operator=(const CXInternet&) = delete;

    // Session settings: read by OpenSession.
    std::string proxyAddress; // "host:port"
    std::string proxyUser;
    std::string proxyPassword;
    std::string agent;
    AccessType accessType = AccessType::Direct;
    std::int32_t timeout = 180'000;      // milliseconds; 0 waits without limit
    bool noCookie = false;               // neither send nor keep cookies
    CurlCookieShare* cookies = nullptr;  // the run's cookie engine; null: one of this client's own
    std::string trustedAuthorityFile;    // extra CA certificates (PEM) to trust; tests set it
    std::filesystem::path pictureFolder; // the project's files folder

    // Per link: the account of the link's task and a copy of its profile.
    std::string siteUser;
    std::string sitePassword;
    _ProfileInfo profile{};

    std::int32_t attempts = 1; // tries of a send before giving up
    // The most bytes of a picture that are read; a picture record's size field holds no more. Lower
    // only in tests, which cannot afford gigabytes.
    std::int64_t pictureSizeCap = kRecordSizeCap;
    std::int32_t flushThreshold = 10240; // picture bytes gathered before they are written

    // Where progress and figures go; each may be null.
    RunObserver* observer = nullptr;
    int statusItem = 0; // this worker's connection number for the observer
    RunCounters* counters = nullptr;
    const StoredNameIndex* storedNames = nullptr; // the duplicate test
    // Asked before a picture is stored: false when the disk is short of space. Told when writing found
    // the disk full. Either may be empty.
    std::function<bool()> roomToStore;
    std::function<void()> diskFull;

    // Results.
    std::int32_t lastError = 0;  // engine result code of the last failure, 0 once a transfer started well
    std::int32_t httpStatus = 0; // status of the last response; 400 when unreadable, 0 when none came
    CXURLInfo response;
    CImageInfo facts;
    CURLParser urlParts; // the URL being fetched; its referrer is the Referer of the open connection
    std::string statusUrl;
    std::uint32_t progressTotal = 0;
    std::uint32_t progressDone = 0;

    // Takes proxy, agent, timeout and cookie settings from the system options.
    void ApplySysOptions(const CSysOptions& options);

    // 0, or kEngineSessionFailed. Closes an open session first.
    [[nodiscard]] int OpenSession();
    // 0 or a result code. `url` becomes the URL as parsed. A URL of the site of the open connection
    // reuses it, with the Referer it was made with.
    [[nodiscard]] int Connect(std::string& url, const std::string& referrer);
    // Sends the request on the open connection; false when it could not be sent or the status failed.
    // `headers` are "\r\n"-separated lines.
    [[nodiscard]] bool OpenRequest(std::string_view verb, std::string_view headers, const std::string& postData);
    // 0 when the status of the open request is accepted; 1 with lastError set when it is a failure.
    [[nodiscard]] int CheckStatus();
    // Bytes received, or -1 failure, -2 duplicate picture, -3 picture refused by the profile. With an
    // empty `localPath` a page stays in the buffer and a picture goes under the temporary name of its
    // store name into the picture folder (IncomingPicturePath). A body that ends before its
    // Content-Length sets lastError: it was cut. A picture that grows past the profile's maximum size or
    // the size cap is deleted and fails.
    [[nodiscard]] std::int64_t Download(const std::filesystem::path& localPath, const std::string& postData);
    // The picture under the temporary name of `storedName` continued from its length; its total size, or -1.
    [[nodiscard]] std::int64_t Resume(std::string_view storedName, const std::string& postData);
    // The answer into `destination` (at most its size less one byte, then a zero); bytes placed, or -1.
    [[nodiscard]] std::int64_t FetchToMemory(std::span<char> destination, const std::string& postData);
    void SetStatus(int kind);

    // Any thread: the transfer in progress fails within milliseconds, and so does everything after.
    void RequestStop();

    // Whether the facts of the last analysed download pass the current profile.
    [[nodiscard]] bool PassesCurrentProfile() const;
    // The profile test those facts fail; empty when they pass.
    [[nodiscard]] std::string_view FailedCurrentProfileTest() const;

    // The page that Download left in the buffer, followed by a zero byte.
    [[nodiscard]] const char* Buffer() const { return buffer_.get(); }

private:
    void ReadResponseFacts();
    // Types the first `count` bytes of the buffer and decides: 0 go on, or -1, -2, -3 to end the transfer.
    [[nodiscard]] std::int64_t AnalyseAndDecide(std::size_t count, std::uint32_t size, HttpPictureFile& file,
                                                std::optional<std::filesystem::path>& madeFile);
    [[nodiscard]] std::int64_t OpenStoredFile(HttpPictureFile& file, std::optional<std::filesystem::path>& madeFile);
    // Reads a piece into the buffer; 0 at the end or on failure (lastError then set).
    [[nodiscard]] std::size_t ReadPiece(char* into, std::size_t space);
    void CountReceived(std::size_t count);
    // Ends the request after a failure to write the local file, with the errno of that failure.
    [[nodiscard]] std::int64_t WriteFailed(int error);
    // The most bytes of the current picture that are read.
    [[nodiscard]] std::int64_t PictureSizeLimit() const;
    // Ends the request of a picture grown past its limit and deletes what it had stored.
    [[nodiscard]] std::int64_t TooLarge(HttpPictureFile& file, const std::filesystem::path& path);

    CurlClient client_;
    bool connected_ = false;
    std::string currentSite_;
    std::string connectionUser_;
    std::string connectionPassword_;
    std::unique_ptr<char[]> buffer_;
    std::string lastStatusText_;
    std::optional<int> lastStatusPercent_;
};
