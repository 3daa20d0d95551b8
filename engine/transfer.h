#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/curl_client.h"
#include "engine/parsed_url.h"
#include "engine/response_facts.h"
#include "engine/transfer_settings.h"
#include "picture/image_info.h"

namespace fotorake
{

class HttpPictureFile;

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

// How a Download or Resume ended.
enum class TransferEnd
{
    Stored,    // the body is in the buffer (a page) or the picture's file; a body cut short sets LastError
    Duplicate, // a picture already stored, or being stored by another transfer; nothing written
    Refused,   // a picture the profile refuses; nothing kept
    NotWanted, // neither a page nor a picture of a kind that is stored; nothing kept
    NoRoom,    // the disk is short of space; nothing stored and the run is pausing
    Failed,    // LastError says why
};

struct TransferResult
{
    TransferEnd end = TransferEnd::Failed;
    std::int64_t bytes = 0; // received, or a resumed picture's whole size; 0 unless stored

    [[nodiscard]] bool operator==(const TransferResult&) const = default;
};

// One download worker's HTTP client. It keeps one connection to the site last used and one request at
// a time; it fetches a page into its buffer, a picture into a file of the picture folder (typed, tested
// against the profile and for duplicates before anything is written), or the rest of a picture that
// stopped half-way. Used by its worker's thread only; RequestStop may come from any thread.
class Transfer
{
public:
    // The transfer buffer as it starts; a page grows it up to the page bound and one byte more, for its
    // terminating zero.
    static constexpr std::size_t kBufferSize = 262'144;
    // A picture is typed from this many leading bytes, or from all of it when it is shorter.
    static constexpr std::size_t kAnalysedBytes = 8192;

    Transfer();
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // 0, or kEngineSessionFailed. Closes an open session first; the settings hold until the next.
    [[nodiscard]] int OpenSession(TransferSettings settings);
    // The account and profile for the links that follow.
    void SetTask(TransferTask task);
    // 0 or a result code. `url` becomes the URL as parsed. A URL of the site of the open connection
    // reuses it, with the Referer it was made with.
    [[nodiscard]] int Connect(std::string& url, const std::string& referrer);
    // Sends the request on the open connection; false when it could not be sent or the status failed.
    // `headers` are "\r\n"-separated lines; `deadline` bounds the whole transfer (0: no bound).
    [[nodiscard]] bool OpenRequest(std::string_view verb, std::string_view headers, const std::string& postData,
                                   std::chrono::milliseconds deadline = {});
    // 0 when the status of the open request is accepted; 1 with LastError set when it is a failure.
    [[nodiscard]] int CheckStatus();
    // With an empty `localPath` a page stays in the buffer and a picture goes under the temporary name
    // of its store name into the picture folder (IncomingPicturePath). A body that ends before its
    // Content-Length sets LastError: it was cut. A picture that grows past the profile's maximum size or
    // the size cap is deleted and fails.
    [[nodiscard]] TransferResult Download(const std::filesystem::path& localPath, const std::string& postData);
    // The picture under the temporary name of `storedName` continued from its length; stored with its
    // total size.
    [[nodiscard]] TransferResult Resume(std::string_view storedName, const std::string& postData);
    // The answer into `destination` (at most its size less one byte, then a zero); bytes placed, or -1.
    // LastError tells whether the body came whole; `deadline` bounds the whole transfer (0: no bound).
    [[nodiscard]] std::int64_t FetchToMemory(std::span<char> destination, const std::string& postData,
                                             std::chrono::milliseconds deadline = {});
    // Fetches every address (absolute http or https) at once with the given Referer, each body up to
    // `maxBytes`, all within `deadline`; a body is given only for a 2xx answer. The next Connect makes a
    // new connection.
    [[nodiscard]] std::vector<CurlClient::Fetched> FetchAllToMemory(const std::vector<std::string>& urls,
                                                                    const std::string& referrer, std::size_t maxBytes,
                                                                    std::chrono::steady_clock::time_point deadline);
    // As FetchAllToMemory, for requests each with its own method (GET or HEAD) and Referer; a request
    // without header lines gets those of a GET.
    [[nodiscard]] std::vector<CurlClient::Fetched>
    FetchRequestsToMemory(std::vector<CurlClient::Request> requests, std::size_t maxBytes,
                          std::chrono::steady_clock::time_point deadline);
    void SetStatus(int kind);

    // The next Connect makes a new connection, with the Referer it is given.
    void ForgetConnection() { connected_ = false; }

    // Any thread: the transfer in progress fails within milliseconds, and so does everything after.
    void RequestStop();

    // Whether the facts of the last analysed download pass the current profile.
    [[nodiscard]] bool PassesCurrentProfile() const;
    // The profile test those facts fail; empty when they pass.
    [[nodiscard]] std::string_view FailedCurrentProfileTest() const;

    // Whether the project already holds a picture under the stored name of the last analysed download:
    // the duplicate test, also asked after a transfer that ended as a duplicate.
    [[nodiscard]] bool PictureRecorded() const;

    // The first bytes may end before a picture's header gives its size; once the whole picture is in
    // `file`, its size is read from there. False when it could not be read.
    [[nodiscard]] bool ReadSizeFromFile(const std::filesystem::path& file);

    // The page that Download left in the buffer, followed by a zero byte.
    [[nodiscard]] const char* Buffer() const { return buffer_.data(); }
    // Whether that page was larger than the page bound and only its first part was read.
    [[nodiscard]] bool PageCut() const { return pageCut_; }
    // The engine result code of the last failure; 0 once a transfer started well.
    [[nodiscard]] std::int32_t LastError() const { return lastError_; }
    // Whether the last request or read gave up waiting for the server (its timeout or deadline).
    [[nodiscard]] bool TimedOut() const { return timedOut_; }
    // The status of the last response; 400 when unreadable, 0 when none came.
    [[nodiscard]] std::int32_t HttpStatus() const { return httpStatus_; }
    [[nodiscard]] const ResponseFacts& Response() const { return response_; }
    // Body bytes the last Download read, however it ended.
    [[nodiscard]] std::int64_t BodyBytesRead() const { return bodyBytesRead_; }
    // What the last download was typed as.
    [[nodiscard]] const ImageInfo& Facts() const { return facts_; }

private:
    void ReadResponseFacts();
    // Types the first `count` bytes of the buffer; they make the stored name.
    void AnalyseFirstBytes(std::size_t count, std::uint32_t size);
    // Whether the download is a picture whose size the first `count` bytes of the buffer do not give yet.
    [[nodiscard]] bool SizeStillUnknown(std::size_t count);
    // Decides on what was typed, the first `count` bytes of the buffer at hand: nothing to go on, or how
    // the transfer ends.
    [[nodiscard]] std::optional<TransferEnd> Decide(std::size_t count, HttpPictureFile& file,
                                                    std::optional<std::filesystem::path>& madeFile);
    // Doubles the buffer within the bound of a page (of a picture still `judging`, at least its first
    // megabyte); false when it is there already.
    [[nodiscard]] bool GrowBuffer(bool judging);
    // The Accept line of a page or picture request (and a POST's Content-Type): the formats taken.
    [[nodiscard]] std::string AcceptHeaders(bool post) const;
    [[nodiscard]] std::optional<TransferEnd> OpenStoredFile(HttpPictureFile& file,
                                                            std::optional<std::filesystem::path>& madeFile);
    [[nodiscard]] TransferResult Fail(std::int32_t error);
    // Reads a piece into the buffer; 0 at the end or on failure (LastError then set).
    [[nodiscard]] std::size_t ReadPiece(char* into, std::size_t space);
    void CountReceived(std::size_t count);
    // Ends the request after a failure to write the local file, with the errno of that failure.
    [[nodiscard]] TransferResult WriteFailed(int error);
    // The most bytes of the current picture that are read.
    [[nodiscard]] std::int64_t PictureSizeLimit() const;
    // Ends the request of a picture grown past its limit and deletes what it had stored.
    [[nodiscard]] TransferResult TooLarge(HttpPictureFile& file, const std::filesystem::path& path);

    TransferSettings settings_;
    TransferTask task_;
    std::int32_t lastError_ = 0;
    std::int32_t httpStatus_ = 0;
    ResponseFacts response_;
    ImageInfo facts_;
    ParsedUrl urlParts_; // the URL being fetched; its referrer is the Referer of the open connection
    std::string statusUrl_;
    std::uint32_t progressTotal_ = 0;
    std::uint32_t progressDone_ = 0;
    std::int64_t bodyBytesRead_ = 0;
    CurlClient client_;
    bool connected_ = false;
    std::string currentSite_;
    std::string connectionUser_;
    std::string connectionPassword_;
    std::vector<char> buffer_; // grows for a large page, and is given back at the next download
    bool pageCut_ = false;
    bool timedOut_ = false;
    std::string lastStatusText_;
    std::optional<int> lastStatusPercent_;
};

} // namespace fotorake
