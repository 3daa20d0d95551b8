#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

// A Retry-After header's wait from `now`: a number of seconds, or an HTTP date (0 when it has passed).
// Empty for anything else ("-1", "soon", a number too large to hold), which counts as no header.
[[nodiscard]] std::optional<std::chrono::seconds> RetryAfterOf(std::string_view header, std::time_t now);

// The cookie engine of one run, shared by the HTTP clients of all its workers, so that a cookie one
// worker receives goes with the next request of any other. Outlives every client that uses it.
class CurlCookieShare
{
public:
    CurlCookieShare();
    ~CurlCookieShare();
    CurlCookieShare(const CurlCookieShare&) = delete;
    CurlCookieShare& operator=(const CurlCookieShare&) = delete;

private:
    friend class CurlClient;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One worker's HTTP client on libcurl: one transfer at a time, read piece by piece as the caller asks,
// keeping one connection to the site last used. Used by one thread; only RequestStop may be called
// from another.
class CurlClient
{
public:
    struct Settings
    {
        std::string agent;
        std::string proxy;     // "host:port"; empty for direct access (proxy variables of the environment are ignored)
        std::string proxyUser; // answered to a 407; empty: no proxy credentials
        std::string proxyPassword;
        std::chrono::milliseconds connectTimeout{180'000};
        std::chrono::milliseconds receiveTimeout{180'000}; // the longest wait for the next data
        // A transfer that receives less than 1 KB in this time fails as timed out, so that a server
        // dripping its answer cannot hold a worker for ever; 0: no limit.
        std::chrono::seconds lowSpeedTime{0};
        bool cookies = true;
        CurlCookieShare* cookieShare = nullptr; // null with cookies on: a cookie engine of this client's own
        std::string trustedAuthorityFile;       // extra CA certificates (PEM); empty: the system's only
    };

    struct Request
    {
        std::string url; // absolute http or https URL
        std::string method = "GET";
        std::vector<std::string> headers; // "Name: value" lines
        std::string body;                 // sent when the method is POST
        std::string referrer;             // empty: no Referer
        std::string user;                 // answered to a 401 when not empty
        std::string password;
        std::chrono::milliseconds deadline{0}; // the longest the whole transfer may take; 0: no limit
        bool skipPictureBody = false;          // FetchAll: an answer of a picture type ends with its headers
    };

    enum class Outcome
    {
        Ok,
        Stopped,       // RequestStop was called
        TimedOut,      // no data for the receive timeout
        ConnectFailed, // no connection, TLS refused (certificate not verified), or the request not sent
        Failed,        // the answer broke off or could not be read
        BadFraming,    // the answer's length or chunks cannot be read: where its body ends is unknown
    };

    // One answer of FetchAll.
    struct Fetched
    {
        Outcome outcome = Outcome::Failed;
        int status = 0;
        std::string contentType;
        std::string body;     // at most the bytes asked for
        std::string location; // a redirection's target, made absolute against the request's URL
        std::optional<std::chrono::seconds> retryAfter;
    };

    struct ReadResult
    {
        std::size_t count = 0; // 0 with Outcome::Ok at the end of the body
        Outcome outcome = Outcome::Ok;
    };

    CurlClient();
    ~CurlClient();
    CurlClient(const CurlClient&) = delete;
    CurlClient& operator=(const CurlClient&) = delete;

    // Closes an open client first. False when libcurl cannot make its handles.
    [[nodiscard]] bool Open(const Settings& settings);
    void Close();
    [[nodiscard]] bool IsOpen() const;

    // Ends the transfer before (dropping the rest of its body) and sends this one; returns once the
    // header block of the final answer has arrived (authentication challenges are answered inside).
    [[nodiscard]] Outcome Send(const Request& request);
    // Status and headers of the final answer of the last Send.
    [[nodiscard]] int Status() const;
    [[nodiscard]] std::optional<std::string> Header(std::string_view name) const;
    // Its Last-Modified time, seconds since 1970 (UTC); -1 when it has none.
    [[nodiscard]] std::int64_t LastModified() const;
    // Its Retry-After, a number of seconds or an HTTP date, as the time to wait from now; empty when the
    // header is missing or unreadable.
    [[nodiscard]] std::optional<std::chrono::seconds> RetryAfter() const;
    // Waits until some of the body has arrived and copies at most `space` bytes of it.
    [[nodiscard]] ReadResult Read(char* into, std::size_t space);
    // Ends the current transfer; a connection whose answer was not read to its end is closed.
    void Finish();
    // Ends the current transfer and fetches every request (GET, or HEAD) at once, each body up to
    // `maxBytes` (the rest is not read), all within `deadline`; answers in the order of `requests`.
    [[nodiscard]] std::vector<Fetched> FetchAll(const std::vector<Request>& requests, std::size_t maxBytes,
                                                std::chrono::steady_clock::time_point deadline);

    // Any thread: the transfer in progress fails within milliseconds, and so does every later one.
    void RequestStop();
    [[nodiscard]] bool StopRequested() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fotorake
