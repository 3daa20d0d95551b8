/*
 * Writes the run's error log as CSV rows and turns engine codes and HTTP statuses into the texts
 * those rows show. ErrorLogText first searches the fixed table, then generates a text for any
 * other status from 100 to 599, and gives every remaining code a timeout text. Redirections 301 to
 * 303 get no text, and LogError writes no row for them. OpenLog must succeed before LogError
 * writes; OpenLog, LogError and CloseLog share the file under one lock, and each row is flushed as
 * soon as it is written.
 */
#include "engine/error_log.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/url_class.h"

namespace fotorake
{

namespace
{
constexpr std::string_view kHeader = "URL,Type,Time,Error,Level,Referrer";

struct CodeText
{
    std::int32_t code;
    std::string_view text;
};

// The lookup is linear and takes the first match, so a status listed here wins over its reason
// phrase: 403 reads "403:Request forbidden".
constexpr CodeText kCodeTexts[] = {
    {0, "Can't get the file"},
    {304, "304:The requested resource has not been modified"},
    {305, "305:Must be accessed through the proxy"},
    {400, "400:Invalid syntax"},
    {401, "401:Access denied"},
    {402, "402:Payment required"},
    {403, "403:Request forbidden"},
    {404, "404:Object not found"},
    {405, "405:Method is not allowed"},
    {406, "406:No response acceptable to client found"},
    {407, "407:Proxy authentication required"},
    {408, "408:Server timed out waiting for request"},
    {409, "409:User should resubmit with more info"},
    {410, "410:Resource is no longer available"},
    {411, "411:Server refused to accept request without a length"},
    {412, "412:Precondition given in request failed"},
    {413, "413:Request entity was too large"},
    {414, "414:Request Uniform Resource Identifier (URI) too long"},
    {415, "415:Unsupported media type"},
    {449, "449:Retry after doing the appropriate action"},
    {500, "500:Internal server error"},
    {501, "501:Server does not support the functionality required to fulfill the request"},
    {502, "502:Error response received from gateway"},
    {503, "503:Temporarily overloaded"},
    {504, "504:Timed out waiting for gateway"},
    {505, "505:HTTP version not supported"},
    {10005, "Can't connect to the server"},
    {10009, "Can't write local file"},
    {10010, "Can't write local file"},
    {10011, "Invalide URL"},
    {10015, "Get data error"},
    {10017, "Can't create local file"},
    {10020, "Refused by robots.txt"},
    {10021, "robots.txt unreachable"},
    {10022, "Bad response framing"},
    {10023, "Too many redirects"},
    {10024, "Redirection loop"},
    {10025, "Address too long"},
    {10026, "Picture could not be decoded"},
};

// Statuses the table above lacks are logged with their number and standard reason, so that a 429 is
// never taken for something else.
constexpr CodeText kReasonPhrases[] = {
    {100, "Continue"},
    {101, "Switching protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-authoritative information"},
    {204, "No content"},
    {205, "Reset content"},
    {206, "Partial content"},
    {300, "Multiple choices"},
    {307, "Temporary redirect"},
    {308, "Permanent redirect"},
    {416, "Range not satisfiable"},
    {417, "Expectation failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected request"},
    {422, "Unprocessable content"},
    {423, "Locked"},
    {424, "Failed dependency"},
    {425, "Too early"},
    {426, "Upgrade required"},
    {428, "Precondition required"},
    {429, "Too many requests"},
    {431, "Request header fields too large"},
    {451, "Unavailable for legal reasons"},
    {506, "Variant also negotiates"},
    {507, "Insufficient storage"},
    {508, "Loop detected"},
    {510, "Not extended"},
    {511, "Network authentication required"},
};

// Statuses in this range, 100 through 599, get a generated text; 600 falls through to the timeout
// text.
constexpr std::int32_t kFirstStatus = 100;
constexpr std::int32_t kLastStatus = 599;

// "429:Too many requests", or "599:HTTP status 599" for a status without a standard reason.
std::string_view UnlistedStatusText(std::int32_t status)
{
    // Built once on first use, with one entry per status, 500 in all, indexed by status minus 100:
    // 429 is entry 329.
    static const std::vector<std::string> texts = []
    {
        std::vector<std::string> made;
        for (std::int32_t code = kFirstStatus; code <= kLastStatus; ++code)
        {
            std::string text = std::to_string(code) + ":";
            const auto* found = std::find_if(std::begin(kReasonPhrases), std::end(kReasonPhrases),
                                             [code](const CodeText& entry) { return entry.code == code; });
            made.push_back(found != std::end(kReasonPhrases) ? text + std::string(found->text)
                                                             : text + "HTTP status " + std::to_string(code));
        }
        return made;
    }();
    // Callers pass only statuses within the range, and the view points into the static vector,
    // which outlives every caller.
    return texts[static_cast<std::size_t>(status - kFirstStatus)];
}

bool IsRedirection(std::int32_t code)
{
    // Only these three codes count as redirections; 307 and 308 are logged with their reason
    // phrases.
    return code == 301 || code == 302 || code == 303;
}

void AppendQuoted(std::string& row, std::string_view value)
{
    // Standard CSV quoting: each inner quote is doubled, so a"b becomes "a""b".
    row += '"';
    for (const char c : value)
    {
        if (c == '"')
            row += '"';
        row += c;
    }
    row += '"';
}

// The path's extension without its dot, upper case: "JPG" for .../pic.jpg?x=1.
std::string TypeColumn(std::string_view url)
{
    std::string type = UrlPathExtension(url);
    if (type.empty())
        return type;
    // The extension begins with its dot, which is dropped here.
    type.erase(0, 1);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return type;
}

std::string LocalTimeColumn(std::time_t when)
{
    std::tm local{};
    char text[32] = {};
    // If the time cannot be converted or formatted, the column is left empty rather than failing
    // the row.
    if (localtime_r(&when, &local) == nullptr || std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local) == 0)
        return {};
    return text;
}
} // namespace

std::string_view ErrorLogText(std::int32_t code)
{
    if (IsRedirection(code))
        return {};
    for (const CodeText& entry : kCodeTexts)
    {
        if (entry.code == code)
            return entry.text;
    }
    if (code >= kFirstStatus && code <= kLastStatus)
        return UnlistedStatusText(code);
    // A code found neither in the table nor among the statuses, for example 10012, reads "Download
    // timeout".
    return "Download timeout";
}

bool ErrorLog::OpenLog(const std::filesystem::path& path, Rows rows)
{
    std::lock_guard lock(logLock_);
    // A kept log is opened for appending; otherwise any existing file is truncated.
    logFile_.reset(std::fopen(path.c_str(), rows == Rows::Kept ? "ab" : "wb"));
    if (!logFile_)
        return false;
    // Every row begins with its own line break, so rows added to a kept log follow its last row.
    if (rows == Rows::Kept && std::fseek(logFile_.get(), 0, SEEK_END) == 0 && std::ftell(logFile_.get()) > 0)
        return true;
    // The header is written to a new log, or to a kept log that is empty or whose size could not
    // be read. If writing fails, the file is closed so that LogError refuses rows.
    if (std::fwrite(kHeader.data(), 1, kHeader.size(), logFile_.get()) != kHeader.size() ||
        std::fflush(logFile_.get()) != 0)
    {
        logFile_.reset();
        return false;
    }
    return true;
}

bool ErrorLog::LogError(const LinkRecord& link, std::int32_t code)
{
    if (IsRedirection(code))
        return false;
    std::string row;
    // The row is built before the lock is taken, so formatting never holds it. If memory runs out,
    // no row is written and the call returns false.
    try
    {
        // The row begins with its own line break, so the header needs no trailing one.
        row = "\r\n";
        AppendQuoted(row, link.url);
        row += ',';
        AppendQuoted(row, TypeColumn(link.url));
        row += ',';
        AppendQuoted(row, LocalTimeColumn(clock_()));
        row += ',';
        AppendQuoted(row, ErrorLogText(code));
        row += ',';
        AppendQuoted(row, std::to_string(link.level));
        row += ',';
        AppendQuoted(row, link.referrer);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    std::lock_guard lock(logLock_);
    // Before OpenLog, or after CloseLog, rows are refused.
    if (!logFile_)
        return false;
    // True only when the whole row was written and flushed.
    return std::fwrite(row.data(), 1, row.size(), logFile_.get()) == row.size() && std::fflush(logFile_.get()) == 0;
}

void ErrorLog::CloseLog()
{
    std::lock_guard lock(logLock_);
    // Later LogError calls return false until OpenLog succeeds again.
    logFile_.reset();
}

} // namespace fotorake
