/*
 * Fetches one address at a time over a CurlClient session and reports each step to the connection
 * board and the run observer. OpenSession sets the proxy, timeouts and cookies, and Connect parses
 * the address into urlParts_ and then keeps or drops the open site. Download, Resume or
 * FetchToMemory then send the request through OpenRequest and read the body with ReadPiece.
 * Download holds the first bytes in buffer_ to type the answer, and lets Decide judge a picture by
 * the task's profile and open its incoming file; a page is left in the buffer. Outcomes are left
 * in lastError_, httpStatus_ and response_.
 */
#include "engine/transfer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/accept_header.h"
#include "engine/answer_kind.h"
#include "engine/connection_board.h"
#include "engine/engine_result.h"
#include "engine/http_picture_file.h"
#include "engine/picture_profile_check.h"
#include "engine/run_counters.h"
#include "engine/run_observer.h"
#include "model/stored_name_index.h"
#include "model/stored_picture_type.h"
#include "model/system_options.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "platform/user_text.h"

namespace fotorake
{

namespace
{
// The Accept line of a plain GET in FetchToMemory, and of each batch request that is given no
// headers of its own.
constexpr std::string_view kGetHeaders = "Accept: */*\r\n";
// A POST from FetchToMemory also declares its body as form data.
constexpr std::string_view kPostHeaders = "Accept: */*\r\nContent-Type: application/x-www-form-urlencoded\r\n";
constexpr std::string_view kFormType = "Content-Type: application/x-www-form-urlencoded\r\n";
// The most a page or a gathered piece of a picture holds: the buffer less its terminating zero.
constexpr std::size_t kMaxPending = Transfer::kBufferSize - 1;
// Longest status URL and credentials, in bytes.
constexpr std::size_t kStatusUrlLength = 255;
constexpr std::size_t kAccountLength = 255;
// Every user name and password that is sent, to the proxy or to the server, is cut to this length;
// task accounts are first cut to kAccountLength.
constexpr std::size_t kCredentialLength = 63;

// "(12.5 of 40.0 KB)", or "(12.5 KB)" while the length is unknown: what a connection row shows of a body
// coming in.
std::string BytesSoFar(std::uint32_t done, std::uint32_t total)
{
    // Done 12800 of total 40960 prints "(12.5 of 40.0 KB)", and even the largest 32-bit counts fit
    // in the 64 bytes.
    char text[64];
    constexpr double kBytesPerKilobyte = 1024.0;
    if (total == 0)
        std::snprintf(text, sizeof text, "(%.1f KB)", done / kBytesPerKilobyte);
    else
        std::snprintf(text, sizeof text, "(%.1f of %.1f KB)", done / kBytesPerKilobyte, total / kBytesPerKilobyte);
    return text;
}

// Returns the first bytes of text, as many as Utf8CutLength allows for maxBytes.
std::string Cut(std::string_view text, std::size_t maxBytes)
{
    return std::string(text.substr(0, Utf8CutLength(text, maxBytes)));
}

std::string_view TrimmedWhiteSpace(std::string_view text)
{
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> HeaderLines(std::string_view headers)
{
    std::vector<std::string> lines;
    while (!headers.empty())
    {
        const std::size_t end = headers.find("\r\n");
        const std::string_view line = headers.substr(0, end);
        if (!line.empty())
            lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        headers.remove_prefix(end + 2);
    }
    return lines;
}

// Zero means an unknown length. A missing header, text that does not start with a digit, or a
// number too large for from_chars (which then leaves length untouched) all give 0, and values
// above 4294967295 are held at that value.
std::uint32_t ContentLengthOf(const std::optional<std::string>& header)
{
    if (!header)
        return 0;
    const std::string_view text = TrimmedWhiteSpace(*header);
    std::uint64_t length = 0;
    std::from_chars(text.data(), text.data() + text.size(), length);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(length, std::numeric_limits<std::uint32_t>::max()));
}

// Fills UTC fields from Unix seconds with the reentrant gmtime_r, so 0 gives 1970-01-01 00:00:00
// with dayOfWeek 4, counting Sunday as 0. A negative count or a failed conversion leaves the
// default SystemTime.
SystemTime SystemTimeOf(std::int64_t secondsSince1970)
{
    SystemTime time;
    const std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm parts{};
    if (secondsSince1970 < 0 || gmtime_r(&seconds, &parts) == nullptr)
        return time;
    time.year = static_cast<std::uint16_t>(parts.tm_year + 1900);
    time.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
    time.dayOfWeek = static_cast<std::uint16_t>(parts.tm_wday);
    time.day = static_cast<std::uint16_t>(parts.tm_mday);
    time.hour = static_cast<std::uint16_t>(parts.tm_hour);
    time.minute = static_cast<std::uint16_t>(parts.tm_min);
    time.second = static_cast<std::uint16_t>(parts.tm_sec);
    return time;
}

// The file name the analysis types a download by: the URL object's last segment, up to its "?".
std::string NameForAnalysis(const std::string& object)
{
    // Either kind of slash ends a segment, so "/a/b/photo.jpg?w=2" gives "photo.jpg", and an
    // object with no slash is used whole.
    const std::size_t slash = object.find_last_of("/\\");
    std::string name = slash == std::string::npos ? object : object.substr(slash + 1);
    return name.substr(0, name.find('?'));
}
} // namespace

Transfer::Transfer() : buffer_(kBufferSize) {}

Transfer::~Transfer() = default;

// Replaces the settings and forgets the current site, so the next Connect reopens it instead of
// reusing it. Proxy credentials are passed only when a proxy user is set.
int Transfer::OpenSession(TransferSettings settings)
{
    settings_ = std::move(settings);
    connected_ = false;
    currentSite_.clear();
    CurlClient::Settings client;
    client.agent = settings_.agent;
    if (settings_.accessType == AccessType::Proxy)
    {
        client.proxy = settings_.proxyAddress;
        if (!settings_.proxyUser.empty())
        {
            client.proxyUser = Cut(settings_.proxyUser, kCredentialLength);
            client.proxyPassword = Cut(settings_.proxyPassword, kCredentialLength);
        }
    }
    // A negative timeout becomes 0. The one limit serves connecting, receiving and the low-speed
    // time, which is rounded up to whole seconds, so 2500 ms gives 3 s.
    const std::chrono::milliseconds limit(std::max<std::int32_t>(settings_.timeout, 0));
    client.connectTimeout = limit;
    client.receiveTimeout = limit;
    client.lowSpeedTime = std::chrono::ceil<std::chrono::seconds>(limit);
    client.cookies = !settings_.noCookie;
    client.cookieShare = settings_.cookies;
    client.trustedAuthorityFile = settings_.trustedAuthorityFile;
    return client_.Open(client) ? kEngineOk : kEngineSessionFailed;
}

void Transfer::SetTask(TransferTask task)
{
    task_ = std::move(task);
}

// The caller's url is rewritten to its parsed form; an empty url returns kEngineOk with nothing
// changed.
int Transfer::Connect(std::string& url, const std::string& referrer)
{
    if (url.empty())
        return kEngineOk;
    statusUrl_ = Cut(url, kStatusUrlLength);
    SetStatus(kStatusAnalysing);
    const std::string trimmed(TrimmedWhiteSpace(url));
    std::int32_t parsed = kEngineOk;
    for (int attempt = 0; attempt < std::max(settings_.attempts, 1); ++attempt)
    {
        parsed = urlParts_.ParseUrl(trimmed);
        if (parsed == kEngineOk || parsed == kEngineBadScheme)
            break;
    }
    if (parsed != kEngineOk)
        return parsed;
    url = urlParts_.url;
    const bool https = urlParts_.service == kServiceHttps;
    if (!https && urlParts_.service != kServiceHttp)
        return kEngineBadScheme;
    // Credentials written in the address take precedence; only when there are none are the task's
    // site account and password used.
    if (urlParts_.userName.empty())
    {
        urlParts_.userName = Cut(task_.siteUser, kAccountLength);
        urlParts_.password = Cut(task_.sitePassword, kAccountLength);
    }
    statusUrl_ = Cut(url, kStatusUrlLength);
    SetStatus(kStatusConnect);

    const std::string site =
        std::string(https ? "https://" : "http://") + urlParts_.hostName + ":" + std::to_string(urlParts_.port) + "/";
    if (connected_ && site == currentSite_ && !client_.StopRequested())
        return kEngineOk;
    currentSite_ = site;
    urlParts_.referrer = referrer;
    // Any open request is ended first, and the site counts as connected only while the client is
    // open and no stop is pending.
    client_.Finish();
    connected_ = client_.IsOpen() && !client_.StopRequested();
    if (!connected_)
        return kEngineCannotConnect;
    connectionUser_ = urlParts_.userName;
    connectionPassword_ = urlParts_.password;
    return kEngineOk;
}

// A false return leaves the cause in lastError_ and timedOut_; a true return leaves the answer
// ready for ReadResponseFacts and ReadPiece.
bool Transfer::OpenRequest(std::string_view verb, std::string_view headers, const std::string& postData,
                           std::chrono::milliseconds deadline)
{
    if (!connected_)
        return false;
    httpStatus_ = 0;
    lastError_ = kEngineOk;
    timedOut_ = false;
    // A refused request reads no headers: the last answer's redirection must not pass for this one's.
    response_.location.clear();
    response_.retryAfter.reset();
    CurlClient::Request request;
    request.url = urlParts_.url;
    request.method = std::string(verb);
    request.headers = HeaderLines(headers);
    request.body = postData;
    request.referrer = urlParts_.referrer;
    request.user = Cut(connectionUser_, kCredentialLength);
    request.password = Cut(connectionPassword_, kCredentialLength);
    request.deadline = deadline;
    // HTTPS certificates are always verified: a server that fails verification is not fetched.
    CurlClient::Outcome outcome = CurlClient::Outcome::ConnectFailed;
    // Timeouts, failed connections and bad framing are retried up to attempts times, with at least
    // one attempt; a stop ends the attempts at once.
    for (int attempt = 0; attempt < std::max(settings_.attempts, 1); ++attempt)
    {
        outcome = client_.Send(request);
        if (outcome == CurlClient::Outcome::Ok || outcome == CurlClient::Outcome::Stopped)
            break;
    }
    if (outcome != CurlClient::Outcome::Ok)
    {
        // Bad framing keeps its own code, and every other failure reads as kEngineCannotConnect,
        // with timedOut_ telling a stalled server apart.
        timedOut_ = outcome == CurlClient::Outcome::TimedOut;
        lastError_ = outcome == CurlClient::Outcome::BadFraming ? kEngineBadFraming : kEngineCannotConnect;
        return false;
    }
    // Read before the status check, so a refused answer such as a 503 still carries its
    // Retry-After value.
    response_.retryAfter = client_.RetryAfter();
    if (CheckStatus() != 0)
    {
        client_.Finish();
        return false;
    }
    return true;
}

// Returns 1 with lastError_ set for a refused answer, otherwise 0. A status of 0 or below counts
// as 400, the remaining codes from 400 to 449 mean cannot connect, and 450 to 499 go on like any
// status below 400.
int Transfer::CheckStatus()
{
    const int status = client_.Status();
    httpStatus_ = status > 0 ? status : 400;
    if (httpStatus_ == 206)
    {
        // A partial answer shows that the server honours ranges, which Resume relies on.
        response_.rangesAccepted = true;
        return 0;
    }
    if (httpStatus_ == 404)
        lastError_ = kEngineNotFound;
    else if (httpStatus_ == 401 || httpStatus_ == 403 || httpStatus_ == 407)
        lastError_ = kEngineAccessDenied;
    else if (httpStatus_ >= 400 && httpStatus_ <= 449)
        lastError_ = kEngineCannotConnect;
    else if (httpStatus_ >= 500)
        lastError_ = kEngineServerError;
    else
        return 0;
    return 1;
}

// Called after OpenRequest succeeds. Resume does not call it, so its range decision rests on the
// answer that came before.
void Transfer::ReadResponseFacts()
{
    const std::optional<std::string> location = client_.Header("Location");
    // Kept whole: a cut address is another address; the worker refuses one that is too long.
    response_.location = location.value_or(std::string());
    response_.contentLength = ContentLengthOf(client_.Header("Content-Length"));
    response_.contentType = client_.Header("Content-Type").value_or("");
    response_.lastModified = SystemTimeOf(client_.LastModified());
    // Only the first four characters, lowered, are compared, so "bytes" and "Bytes" match and
    // "none" does not.
    std::string ranges = client_.Header("Accept-Ranges").value_or("").substr(0, 4);
    std::transform(ranges.begin(), ranges.end(), ranges.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    response_.rangesAccepted = ranges == "byte" || httpStatus_ == 206;
}

void Transfer::CountReceived(std::size_t count)
{
    if (settings_.counters != nullptr)
        settings_.counters->bytesReceived.fetch_add(static_cast<std::int64_t>(count));
    progressDone_ += static_cast<std::uint32_t>(count);
}

// Returns 0 both at the end of the body and on a failure; callers tell the two apart by
// lastError_, which only a failure sets here.
std::size_t Transfer::ReadPiece(char* into, std::size_t space)
{
    const CurlClient::ReadResult piece = client_.Read(into, space);
    switch (piece.outcome)
    {
    case CurlClient::Outcome::Ok:
        return piece.count;
    // No data came: the server stalled, or the run is being stopped.
    case CurlClient::Outcome::TimedOut:
    case CurlClient::Outcome::Stopped:
        timedOut_ = piece.outcome == CurlClient::Outcome::TimedOut;
        lastError_ = kEngineCannotConnect;
        return 0;
    case CurlClient::Outcome::BadFraming:
        lastError_ = kEngineBadFraming;
        return 0;
    default:
        lastError_ = kEngineReadFailed;
        return 0;
    }
}

bool Transfer::PassesCurrentProfile() const
{
    return FailedCurrentProfileTest().empty();
}

// Returns empty when the picture passes, otherwise the failed test. The facts gathered so far are
// copied into the check's own form, with the depth narrowed to 16 bits.
std::string_view Transfer::FailedCurrentProfileTest() const
{
    PictureFacts picture;
    picture.type = facts_.type;
    picture.width = facts_.width;
    picture.height = facts_.height;
    picture.depth = static_cast<std::uint16_t>(facts_.bitsPerPixel);
    picture.size = facts_.fileSize;
    picture.dpi = facts_.dpi;
    picture.frames = facts_.frames;
    return FailedProfileTest(picture, task_.profile);
}

bool Transfer::ReadSizeFromFile(const std::filesystem::path& file)
{
    return facts_.ReadSizeFromFile(file);
}

// Records the announced size (0 when unknown) and types the first count buffered bytes under the
// address's file name; the outcome lands in facts_.
void Transfer::AnalyseFirstBytes(std::size_t count, std::uint32_t size)
{
    facts_.fileSize = size;
    const std::string name = NameForAnalysis(urlParts_.object);
    (void)facts_.AnalyseHeader(name.c_str(), reinterpret_cast<const unsigned char*>(buffer_.data()), count);
}

// Returns false for non-pictures and for pictures whose two dimensions are both known; otherwise
// it returns true while the buffered bytes still give no size. It is also called just to fill in
// the size.
bool Transfer::SizeStillUnknown(std::size_t count)
{
    if (!IsPictureType(facts_.type) || (facts_.width != 0 && facts_.height != 0))
        return false;
    return !facts_.ReadSizeFromBytes({reinterpret_cast<const std::uint8_t*>(buffer_.data()), count});
}

// The bound keeps one byte for the terminating zero. From 65536 with a bound of 100001, the buffer
// grows to 100001 and the next call returns false.
bool Transfer::GrowBuffer(bool judging)
{
    // A picture still being judged may need its first megabyte, whatever the bound of a page.
    const std::size_t bound =
        (judging ? std::max(settings_.pageSizeCap, ImageInfo::kHeaderSearchBytes) : settings_.pageSizeCap) + 1;
    if (buffer_.size() >= bound)
        return false;
    buffer_.resize(std::min(buffer_.size() * 2, bound));
    return true;
}

// No value means reading goes on, and a value ends the transfer. An untyped answer is a page when
// it redirects or looks like HTML, and otherwise is not wanted; a non-picture type goes on even
// when the profile fails it.
std::optional<TransferEnd> Transfer::Decide(std::size_t count, HttpPictureFile& file,
                                            std::optional<std::filesystem::path>& madeFile)
{
    if (facts_.type == IMG_UNKNOWN)
    {
        // A redirection's body is read as it always was; any other answer is a page only when it is HTML.
        if (!response_.location.empty() ||
            KindOfAnswer(response_.contentType, std::string_view(buffer_.data(), count)) == AnswerKind::Page)
            return std::nullopt; // a page: it stays in the buffer
        return TransferEnd::NotWanted;
    }
    const bool picture = IsPictureType(facts_.type);
    if (!PassesCurrentProfile())
        return picture ? std::optional(TransferEnd::Refused) : std::nullopt;
    // No stored file is opened when a file is already open from a local path, or when the store
    // name has ten characters or fewer.
    if (!picture || file.IsOpen() || std::strlen(facts_.storeName) <= 10)
        return std::nullopt;
    return OpenStoredFile(file, madeFile);
}

bool Transfer::PictureRecorded() const
{
    const std::string_view storeName(facts_.storeName);
    // With the picture database at hand a file under the stored name that it does not know is no
    // duplicate (the picture replaces it); without one, the folder is the only record there is.
    if (settings_.storedNames != nullptr)
        return settings_.storedNames->NameInUse(storeName.substr(0, kStoredNameKeyLength));
    std::error_code error;
    const std::optional<std::filesystem::path> stored = StoredNameToPath(settings_.pictureFolder, storeName);
    return stored && std::filesystem::exists(*stored, error);
}

// Opens the incoming file under the store name for Download to write into. No value means the file
// is open and madeFile names it; a value carries the refusal, with lastError_ set.
std::optional<TransferEnd> Transfer::OpenStoredFile(HttpPictureFile& file,
                                                    std::optional<std::filesystem::path>& madeFile)
{
    const std::string_view storeName(facts_.storeName);
    if (PictureRecorded())
    {
        lastError_ = kEngineDuplicatePicture;
        return TransferEnd::Duplicate;
    }
    // The picture takes its stored name only once its record is written (the worker moves it there).
    // Another transfer of the same picture in progress has its temporary file: a duplicate too.
    const std::optional<std::filesystem::path> path = IncomingPicturePath(settings_.pictureFolder, storeName);
    if (!path)
    {
        lastError_ = kEngineCreateFailed;
        return TransferEnd::Failed;
    }
    if (settings_.roomToStore && !settings_.roomToStore())
    {
        lastError_ = kEngineWriteFailed;
        return TransferEnd::NoRoom;
    }
    HttpPictureFile::OpenResult opened = file.Open(*path, HttpPictureFile::Mode::CreateNew);
    if (opened == HttpPictureFile::OpenResult::NoFolder)
    {
        std::error_code ignored;
        std::filesystem::create_directories(path->parent_path(), ignored);
        opened = file.Open(*path, HttpPictureFile::Mode::CreateNew);
    }
    if (opened == HttpPictureFile::OpenResult::AlreadyExists)
    {
        lastError_ = kEngineDuplicatePicture;
        return TransferEnd::Duplicate;
    }
    if (opened != HttpPictureFile::OpenResult::Opened)
    {
        lastError_ = kEngineCreateFailed;
        return TransferEnd::Failed;
    }
    // Another transfer of the same picture may have recorded it and moved its file away between the
    // test above and this creation; holding the name now, the test is sure.
    if (PictureRecorded())
    {
        file.Close();
        std::error_code ignored;
        std::filesystem::remove(*path, ignored);
        lastError_ = kEngineDuplicatePicture;
        return TransferEnd::Duplicate;
    }
    // Download removes this file when the picture finally fails the profile.
    madeFile = *path;
    return std::nullopt;
}

TransferResult Transfer::Fail(std::int32_t error)
{
    lastError_ = error;
    return {TransferEnd::Failed, 0};
}

// Takes errno as read right after the failed write, because any later call may change it; the
// request is abandoned in either case.
TransferResult Transfer::WriteFailed(int error)
{
    client_.Finish();
    lastError_ = kEngineWriteFailed;
    // A full disk is no fault of the picture: the run pauses and fetches it again later.
    if ((error == ENOSPC || error == EDQUOT) && settings_.diskFull)
    {
        settings_.diskFull();
        return {TransferEnd::NoRoom, 0};
    }
    return {TransferEnd::Failed, 0};
}

// A settings cap of 50000000 and a profile maximum of 2000000 give 2000000 when the record cap is
// larger; a profile maximum of 0 sets no bound of its own.
std::int64_t Transfer::PictureSizeLimit() const
{
    const std::int64_t cap = std::min(settings_.pictureSizeCap, kPictureRecordSizeCap);
    return task_.profile.maxSize != 0 ? std::min<std::int64_t>(task_.profile.maxSize, cap) : cap;
}

// Closes and removes the partial file, abandons the request and reports a read failure.
TransferResult Transfer::TooLarge(HttpPictureFile& file, const std::filesystem::path& path)
{
    file.Close();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    client_.Finish();
    lastError_ = kEngineReadFailed;
    return {TransferEnd::Failed, 0};
}

// The Accept line follows what the task's profile takes and whether classic formats are asked for;
// Resume sends the same line.
std::string Transfer::AcceptHeaders(bool post) const
{
    std::string headers = "Accept: " + AcceptHeaderValue(task_.profile, settings_.classicFormats) + "\r\n";
    if (post)
        headers += kFormType;
    return headers;
}

// Writes a picture to localPath when one is given (replacing it), or to the stored file that
// Decide opens; a page stays in the buffer, zero-terminated. Returns the end and the body bytes.
TransferResult Transfer::Download(const std::filesystem::path& localPath, const std::string& postData)
{
    // Reset before any early return, so a failed call reports no body bytes.
    bodyBytesRead_ = 0;
    if (!connected_)
        return Fail(kEngineCannotConnect);
    const bool post = !postData.empty();
    if (!OpenRequest(post ? "POST" : "GET", AcceptHeaders(post), postData))
        return Fail(lastError_ == kEngineBadFraming ? kEngineBadFraming : kEngineCannotConnect);
    HttpPictureFile file;
    std::optional<std::filesystem::path> madeFile;
    if (!localPath.empty())
    {
        if (file.Open(localPath, HttpPictureFile::Mode::Replace) != HttpPictureFile::OpenResult::Opened)
        {
            client_.Finish();
            return Fail(kEngineCreateFailed);
        }
        // Set so that a final profile refusal removes the file; an open file also keeps Decide
        // from opening a stored one.
        madeFile = localPath;
    }
    ReadResponseFacts();
    progressTotal_ = response_.contentLength;
    progressDone_ = 0;
    SetStatus(kStatusStart);
    lastError_ = 0;

    // A large page of an earlier download is not kept in memory for the rest of the run.
    if (buffer_.size() > kBufferSize)
    {
        buffer_.resize(kBufferSize);
        buffer_.shrink_to_fit();
    }
    pageCut_ = false;
    // pending counts buffered bytes not yet written, and total counts every body byte of this
    // answer.
    std::size_t pending = 0;
    std::int64_t total = 0;
    std::optional<TransferEnd> decision;
    bool analysed = false;
    bool decided = false;
    // A picture whose writing failed is removed: a partial file under its store name would later pass
    // for a stored duplicate.
    const auto writeFailed = [&]
    {
        const int error = errno;
        file.Close();
        std::error_code ignored;
        if (madeFile && localPath.empty())
            std::filesystem::remove(*madeFile, ignored);
        return WriteFailed(error);
    };
    bool bodyEnded = false;
    for (;;)
    {
        // Only a page, or a picture whose size is still looked for, fills the buffer.
        if (pending + 1 >= buffer_.size() && !GrowBuffer(!decided))
        {
            // A body of exactly the bound ends here; of a longer page, what was read is analysed and the
            // rest is left unread.
            char next = 0;
            if (ReadPiece(&next, 1) == 0)
                bodyEnded = lastError_ == kEngineOk;
            else
                pageCut_ = facts_.type == IMG_UNKNOWN;
            break;
        }
        // Reads at most the free space less one byte, so pending never passes the buffer size less
        // one and the closing zero always fits.
        const std::size_t count = ReadPiece(buffer_.data() + pending, buffer_.size() - 1 - pending);
        if (count == 0)
        {
            bodyEnded = lastError_ == kEngineOk;
            break;
        }
        total += static_cast<std::int64_t>(count);
        bodyBytesRead_ = total;
        pending += count;
        CountReceived(count);
        // Typing waits until more than kAnalysedBytes have come, and uses the announced length as
        // the file size.
        if (!analysed && pending > kAnalysedBytes)
        {
            analysed = true;
            AnalyseFirstBytes(kAnalysedBytes, response_.contentLength);
        }
        // A picture whose first bytes end before its size (a long comment or EXIF block) is judged by the
        // profile once its header has come, or its first megabyte without one.
        if (analysed && !decided && (pending >= ImageInfo::kHeaderSearchBytes || !SizeStillUnknown(pending)))
        {
            decided = true;
            decision = Decide(pending, file, madeFile);
            if (decision)
                break;
        }
        // An endless or oversized picture is not read on for ever.
        if (madeFile && total > PictureSizeLimit())
            return TooLarge(file, *madeFile);
        // Only an open file drains the buffer, once pending passes the flush threshold; a page
        // fetched without a local path has no file and stays whole in the buffer.
        if (file.IsOpen() && pending > static_cast<std::size_t>(settings_.flushThreshold))
        {
            if (!file.Write(buffer_.data(), pending))
                return writeFailed();
            pending = 0;
        }
        SetStatus(kStatusDownloading);
    }
    // A body short of its announced length was cut, however its connection ended.
    if (bodyEnded && !decision && total < static_cast<std::int64_t>(response_.contentLength))
        lastError_ = kEngineReadFailed;
    if (pending > 0)
    {
        // A body too short to reach the analysis in the loop is typed now, with its own length
        // taken as the file size.
        if (!analysed)
            AnalyseFirstBytes(pending, static_cast<std::uint32_t>(pending));
        // Decided with whatever bytes came; SizeStillUnknown runs first only to fill in the size.
        if (!decided)
        {
            (void)SizeStillUnknown(pending);
            decision = Decide(pending, file, madeFile);
        }
        if (file.IsOpen() && !file.Write(buffer_.data(), pending))
            return writeFailed();
    }
    // pending is at most the buffer size less one, so the zero stays in range.
    buffer_[pending] = '\0';
    file.Close();
    client_.Finish();
    // A last test once everything is read: a file that now fails the profile is removed and the
    // picture is refused.
    if (madeFile && IsPictureType(facts_.type) && !PassesCurrentProfile())
    {
        std::error_code ignored;
        std::filesystem::remove(*madeFile, ignored);
        return {TransferEnd::Refused, 0};
    }
    if (decision)
        return {*decision, 0};
    return {TransferEnd::Stored, total};
}

// Continues a picture in its incoming file with a Range request when the last answer accepted
// ranges; otherwise, or for a POST, it downloads the whole picture into that file.
TransferResult Transfer::Resume(std::string_view storedName, const std::string& postData)
{
    if (!connected_)
        return Fail(kEngineCannotConnect);
    const std::optional<std::filesystem::path> path = IncomingPicturePath(settings_.pictureFolder, storedName);
    if (!path)
        return Fail(kEngineCreateFailed);
    if (!response_.rangesAccepted || !postData.empty())
        return Download(*path, postData);
    HttpPictureFile file;
    if (file.Open(*path, HttpPictureFile::Mode::Append) != HttpPictureFile::OpenResult::Opened)
        return Fail(kEngineCreateFailed);
    std::int64_t size = file.Size();
    if (size < 1)
    {
        file.Close();
        return Download(*path, postData);
    }
    progressTotal_ = response_.contentLength;
    progressDone_ = static_cast<std::uint32_t>(size);
    SetStatus(kStatusResume);
    // The same Accept as the first request, so that a negotiating server sends the same picture.
    const std::string headers = AcceptHeaders(false) + "Range: bytes=" + std::to_string(size) + "-\r\n\r\n";
    // A refused request has its result code from the status already.
    if (!OpenRequest("GET", headers, {}))
        return {TransferEnd::Failed, 0};
    lastError_ = 0;
    // A server that ignores the range sends the whole picture: it replaces what was there.
    if (httpStatus_ == 200)
    {
        // Truncating keeps the file open for the whole body, which is then counted from zero.
        if (!file.Truncate())
            return WriteFailed(errno);
        size = 0;
    }
    std::int64_t appended = 0;
    // Pieces go straight to the file without typing or profile tests: with 40960 bytes on disk,
    // requested as "bytes=40960-", and 20000 appended, the call returns 60960.
    while (const std::size_t count = ReadPiece(buffer_.data(), kMaxPending))
    {
        if (!file.Write(buffer_.data(), count))
            return WriteFailed(errno);
        appended += static_cast<std::int64_t>(count);
        CountReceived(count);
        if (size + appended > PictureSizeLimit())
            return TooLarge(file, *path);
        SetStatus(kStatusDownloading);
    }
    file.Close();
    client_.Finish();
    return {TransferEnd::Stored, size + appended};
}

// Returns the bytes read, or -1 when not connected, given no room, or refused. One byte is kept
// for the zero, so 4096 bytes of room take at most 4095 and the rest is left unread.
std::int64_t Transfer::FetchToMemory(std::span<char> destination, const std::string& postData,
                                     std::chrono::milliseconds deadline)
{
    if (!connected_ || destination.empty())
        return -1;
    const bool post = !postData.empty();
    if (!OpenRequest(post ? "POST" : "GET", post ? kPostHeaders : kGetHeaders, postData, deadline))
        return -1;
    ReadResponseFacts();
    progressTotal_ = response_.contentLength;
    progressDone_ = 0;
    SetStatus(kStatusStart);
    const std::size_t capacity = destination.size() - 1;
    std::size_t received = 0;
    while (received < capacity)
    {
        const std::size_t count = ReadPiece(destination.data() + received, capacity - received);
        if (count == 0)
            break;
        received += count;
        CountReceived(count);
        SetStatus(kStatusDownloading);
    }
    destination[received] = '\0';
    client_.Finish();
    return static_cast<std::int64_t>(received);
}

// Builds one GET per address, all with the same referrer, and fetches them together.
std::vector<CurlClient::Fetched> Transfer::FetchAllToMemory(const std::vector<std::string>& urls,
                                                            const std::string& referrer, std::size_t maxBytes,
                                                            std::chrono::steady_clock::time_point deadline)
{
    std::vector<CurlClient::Request> requests(urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i)
    {
        requests[i].url = urls[i];
        requests[i].referrer = referrer;
    }
    return FetchRequestsToMemory(std::move(requests), maxBytes, deadline);
}

std::vector<CurlClient::Fetched> Transfer::FetchRequestsToMemory(std::vector<CurlClient::Request> requests,
                                                                 std::size_t maxBytes,
                                                                 std::chrono::steady_clock::time_point deadline)
{
    for (CurlClient::Request& request : requests)
    {
        if (request.headers.empty())
            request.headers = HeaderLines(kGetHeaders);
    }
    // Cleared so that the next Connect opens the site anew instead of reusing it.
    connected_ = false;
    std::vector<CurlClient::Fetched> fetched = client_.FetchAll(requests, maxBytes, deadline);
    for (CurlClient::Fetched& answer : fetched)
    {
        // Every body is counted before a non-2xx answer's body is emptied, and its status stays
        // for the caller.
        CountReceived(answer.body.size());
        if (answer.status < 200 || answer.status > 299)
            answer.body.clear();
    }
    return fetched;
}

// Unknown kinds do nothing. Percent is 0 except while downloading, where an unknown total gives
// none and 12800 of 40960 gives 31.
void Transfer::SetStatus(int kind)
{
    using Phase = ConnectionActivity::Phase;
    ConnectionActivity activity{.phase = Phase::Fetching, .url = statusUrl_};
    std::string text;
    std::optional<int> percent = 0;
    switch (kind)
    {
    case kStatusConnect:
        activity.phase = Phase::Connecting;
        text = UserText(user_text::kConnectTo, {statusUrl_});
        break;
    case kStatusStart:
        text = UserText(user_text::kStartDownload, {statusUrl_});
        break;
    case kStatusResume:
        activity.bytesReceived = progressDone_;
        activity.bytesExpected = progressTotal_;
        text = UserText(user_text::kResumeDownload, {statusUrl_});
        break;
    case kStatusDownloading:
        activity.bytesReceived = progressDone_;
        activity.bytesExpected = progressTotal_;
        text = UserText(user_text::kDownloading, {statusUrl_, BytesSoFar(progressDone_, progressTotal_)});
        // In 64 bits: a byte count times 100 overflows 32 bits above 42 MB.
        if (progressTotal_ == 0)
            percent.reset();
        else
            percent =
                static_cast<int>(std::min<std::uint64_t>(std::uint64_t{progressDone_} * 100 / progressTotal_, 100));
        break;
    case kStatusWaiting:
        activity = {};
        text = user_text::kWaiting;
        break;
    case kStatusAnalysing:
        activity.phase = Phase::Analysing;
        text = UserText(user_text::kAnalysing, {statusUrl_});
        break;
    default:
        return;
    }
    if (settings_.connections != nullptr)
        settings_.connections->Set(settings_.statusItem, std::move(activity));
    // Repeating what the row already shows would only cost the front end a redraw per piece received.
    if (settings_.observer == nullptr || (text == lastStatusText_ && percent == lastStatusPercent_))
        return;
    lastStatusText_ = text;
    lastStatusPercent_ = percent;
    settings_.observer->ConnectionStatus(settings_.statusItem, text, percent);
}

// Afterwards Connect treats the site as unconnected, and OpenRequest's attempts end as stopped.
void Transfer::RequestStop()
{
    client_.RequestStop();
}

} // namespace fotorake
