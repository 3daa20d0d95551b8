/*
 * Wraps libcurl in a client that runs one transfer at a time on its own multi handle and hands the
 * body to the caller piece by piece. Send sets up the easy handle and drives it until the first
 * body bytes arrive or it fails; Read then copies body bytes into the caller's buffer, keeping any
 * surplus in a staging buffer and pausing the transfer while that surplus waits; Finish or the
 * next Send detaches it. FetchAll instead runs several GETs or HEADs at once on copies of the easy
 * handle. RequestStop may come from another thread and wakes any wait.
 */
#include "engine/curl_client.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>

#include <curl/curl.h>

namespace fotorake
{

namespace
{
using Clock = std::chrono::steady_clock;

// libcurl hands over at most this much per call; one such piece is the most a client holds back.
constexpr long kReceiveBufferSize = 256 * 1024;
// A wait for the network never sleeps longer than this between checks of the receive timeout.
constexpr int kLongestPollMs = 1000;
// The least a transfer must receive within the low-speed time.
constexpr long kLowSpeedBytes = 1024;

void InitialiseLibcurlOnce()
{
    static std::once_flag once;
    // call_once makes the global set-up run once even when several threads make clients or shares
    // at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Links on pages often hold spaces and 8-bit text that cannot go on a request line as they are: they
// are sent percent-encoded, as browsers send them. Escapes already in the URL stay as they are.
std::string RequestLineUrl(std::string_view url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(url.size());
    for (const char c : url)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Example: "a b" becomes "a%20b" and the byte 0xC3 becomes "%C3", while '%' itself is
        // below 0x7F and stays, so "%20" is not encoded twice.
        if (byte <= 0x20 || byte >= 0x7F)
        {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
        else
            encoded += c;
    }
    return encoded;
}

// Whether a failed transfer broke on the answer's framing rather than on the network: a length that is
// no number, a chunk size that is no hexadecimal, and the like.
bool IsFramingError(CURLcode code, std::string_view message)
{
    if (code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_BAD_CONTENT_ENCODING)
        return true;
    // The message is consulted only for a receive error; other codes are judged by the code alone.
    return code == CURLE_RECV_ERROR && (message.find("chunk") != std::string_view::npos ||
                                        message.find("Content-Length") != std::string_view::npos);
}

CurlClient::Outcome OutcomeOf(CURLcode code, std::string_view message)
{
    // The framing test comes before the switch because a framing receive error would otherwise
    // fall through to Failed.
    if (IsFramingError(code, message))
        return CurlClient::Outcome::BadFraming;
    switch (code)
    {
    case CURLE_OK:
        return CurlClient::Outcome::Ok;
    case CURLE_OPERATION_TIMEDOUT:
        return CurlClient::Outcome::TimedOut;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_PROXY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return CurlClient::Outcome::ConnectFailed;
    default:
        return CurlClient::Outcome::Failed;
    }
}
} // namespace

std::optional<std::chrono::seconds> RetryAfterOf(std::string_view header, std::time_t now)
{
    // Example: " 120 " is trimmed and gives 120 seconds; "12a" stops the parse early and gives
    // nothing.
    while (!header.empty() && std::isspace(static_cast<unsigned char>(header.front())))
        header.remove_prefix(1);
    while (!header.empty() && std::isspace(static_cast<unsigned char>(header.back())))
        header.remove_suffix(1);
    if (header.empty())
        return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(header.front())))
    {
        // Only digits make a number of seconds; one too large to hold is as unreadable as "soon".
        std::int64_t seconds = 0;
        const auto [end, error] = std::from_chars(header.data(), header.data() + header.size(), seconds);
        // A number too large for 64 bits makes from_chars report out of range, which is refused
        // like any other unreadable value.
        if (error != std::errc() || end != header.data() + header.size())
            return std::nullopt;
        return std::chrono::seconds(seconds);
    }
    const std::string date(header);
    const std::time_t when = curl_getdate(date.c_str(), &now);
    if (when < 0)
        return std::nullopt;
    // A date already past gives zero seconds rather than a negative wait.
    return std::chrono::seconds(std::max<std::time_t>(when - now, 0));
}

struct CurlCookieShare::Impl
{
    CURLSH* share = nullptr;
    // One mutex per kind of shared data, indexed by the curl_lock_data value libcurl passes to
    // Lock and Unlock.
    std::mutex locks[CURL_LOCK_DATA_LAST];

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Impl*>(user)->locks[data].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->locks[data].unlock(); }
};

CurlCookieShare::CurlCookieShare() : impl_(std::make_unique<Impl>())
{
    InitialiseLibcurlOnce();
    impl_->share = curl_share_init();
    if (impl_->share != nullptr)
    {
        curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, &Impl::Lock);
        curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, &Impl::Unlock);
        curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get());
        // Only cookies are shared, so every client handed this share sees the cookies the others
        // received.
        curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
}

CurlCookieShare::~CurlCookieShare()
{
    curl_share_cleanup(impl_->share);
}

struct CurlClient::Impl
{
    Settings settings;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body; // libcurl reads the POST body from here while the transfer runs

    // Guards `multi` against RequestStop's wake-up while Open or Close replace it.
    std::mutex handleMutex;
    // Set by RequestStop from any thread and read by Drive and FetchAll on the transfer's thread.
    std::atomic<bool> stop{false};

    bool attached = false; // the easy handle is in the multi handle: a transfer is under way
    bool done = false;
    CURLcode result = CURLE_OK;
    bool bodyStarted = false;
    bool paused = false;
    bool connected = false;
    // Refreshed by every header, body piece and Read; Drive measures the receive timeout from it.
    Clock::time_point lastActivity;
    char errorText[CURL_ERROR_SIZE] = {};

    // Body bytes that arrived beyond what the caller asked for.
    std::vector<char> staging;
    // staging[stagingOffset..] holds the bytes the caller has not taken yet; Staged() counts them.
    std::size_t stagingOffset = 0;
    // Where the body goes while a Read waits.
    char* target = nullptr;
    // targetSpace is what is left of the caller's buffer; delivered counts what this Read has
    // received so far.
    std::size_t targetSpace = 0;
    std::size_t delivered = 0;

    [[nodiscard]] std::size_t Staged() const { return staging.size() - stagingOffset; }

    // While staged bytes still wait, the piece is refused with a pause, so libcurl keeps it and
    // offers it again after Read unpauses. Otherwise as much as fits goes straight into the
    // caller's buffer and the rest replaces the empty staging. Example: a Read of 100 bytes meets
    // a 300-byte piece: 100 are delivered and 200 staged; during Send there is no target, so the
    // whole first piece is staged.
    static std::size_t OnBody(char* data, std::size_t, std::size_t length, void* user)
    {
        Impl& self = *static_cast<Impl*>(user);
        self.bodyStarted = true;
        self.lastActivity = Clock::now();
        if (self.Staged() > 0)
        {
            self.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        const std::size_t taken = std::min(length, self.targetSpace);
        if (taken > 0)
        {
            std::memcpy(self.target, data, taken);
            self.target += taken;
            self.targetSpace -= taken;
            self.delivered += taken;
        }
        self.staging.assign(data + taken, data + length);
        self.stagingOffset = 0;
        return length;
    }

    static std::size_t OnHeader(char*, std::size_t, std::size_t length, void* user)
    {
        // Headers count as activity, so a slow stream of headers does not trip the receive
        // timeout.
        static_cast<Impl*>(user)->lastActivity = Clock::now();
        return length;
    }

    // Called once the connection (through a proxy and TLS included) is ready: from here on the receive
    // timeout counts instead of the connect timeout.
    static int OnConnected(void* user, char*, char*, int, int)
    {
        Impl& self = *static_cast<Impl*>(user);
        self.connected = true;
        self.lastActivity = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    void CollectFinished()
    {
        int left = 0;
        // Only a completed transfer sets done; its code is kept for OutcomeOf.
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
        {
            if (message->msg == CURLMSG_DONE)
            {
                done = true;
                result = message->data.result;
            }
        }
    }

    // Runs the transfer until `ready` holds, it ends, it is stopped, or data stops coming.
    template <typename Ready> Outcome Drive(Ready ready)
    {
        for (;;)
        {
            // Stop is checked before each round, so a stop ends the wait within one poll.
            if (stop.load())
                return Outcome::Stopped;
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                return Outcome::Failed;
            CollectFinished();
            // The readiness test comes before the done test, so a transfer that finished in the
            // same round as it delivered still reports Ok.
            if (ready())
                return Outcome::Ok;
            if (done)
                return OutcomeOf(result, errorText);
            int waitMs = kLongestPollMs;
            // Before the connection is ready only libcurl's connect timeout applies; after it, the
            // wait is cut to what remains of the receive timeout. Example: timeout 5000 ms and
            // 4300 ms idle give a wait of 700 ms.
            if (connected)
            {
                const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastActivity);
                if (idle >= settings.receiveTimeout)
                    return Outcome::TimedOut;
                waitMs = static_cast<int>(std::min<std::int64_t>(waitMs, (settings.receiveTimeout - idle).count()));
            }
            if (curl_multi_poll(multi, nullptr, 0, waitMs, nullptr) != CURLM_OK)
                return Outcome::Failed;
        }
    }

    void Detach()
    {
        // Detaching drops any staged bytes, so body left unread is lost once the next Send or
        // Finish runs.
        if (attached)
            curl_multi_remove_handle(multi, easy);
        attached = false;
        done = false;
        paused = false;
        staging.clear();
        stagingOffset = 0;
    }

    [[nodiscard]] bool Configure() const
    {
        bool ok = true;
        // The && stops at the first failed option: later options are not set and Configure returns
        // false.
        const auto set = [&](CURLoption option, auto value)
        { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_FILETIME, 1L);
        set(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
        // Example: a 30-second time gives (1024 + 29) / 30 = 35 bytes per second, and 35 times 30
        // is 1050, just over 1 KB.
        if (settings.lowSpeedTime.count() > 0)
        {
            // libcurl measures bytes per second: 1 KB over the whole time, rounded up.
            const long seconds = static_cast<long>(settings.lowSpeedTime.count());
            set(CURLOPT_LOW_SPEED_LIMIT, (kLowSpeedBytes + seconds - 1) / seconds);
            set(CURLOPT_LOW_SPEED_TIME, seconds);
        }
        set(CURLOPT_USERAGENT, settings.agent.empty() ? nullptr : settings.agent.c_str());
        set(CURLOPT_PROXY, settings.proxy.c_str());
        // An empty proxy string turns the proxy off even when the environment names one; with a
        // proxy, an empty no-proxy list sends every host through it.
        if (!settings.proxy.empty())
        {
            set(CURLOPT_NOPROXY, "");
            if (!settings.proxyUser.empty())
            {
                set(CURLOPT_PROXYUSERNAME, settings.proxyUser.c_str());
                set(CURLOPT_PROXYPASSWORD, settings.proxyPassword.c_str());
                set(CURLOPT_PROXYAUTH, CURLAUTH_ANY);
            }
        }
        if (settings.cookies)
        {
            set(CURLOPT_COOKIEFILE, "");
            if (settings.cookieShare != nullptr)
                set(CURLOPT_SHARE, settings.cookieShare->impl_->share);
        }
        if (!settings.trustedAuthorityFile.empty())
            set(CURLOPT_CAINFO, settings.trustedAuthorityFile.c_str());
        set(CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        set(CURLOPT_WRITEDATA, this);
        set(CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_PREREQFUNCTION, &Impl::OnConnected);
        set(CURLOPT_PREREQDATA, this);
        set(CURLOPT_ERRORBUFFER, const_cast<char*>(errorText));
        return ok;
    }
};

namespace
{
// One transfer of a FetchAll, on an easy handle of its own made from the client's.
struct BatchTransfer
{
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    CurlClient::Fetched* result = nullptr;
    std::size_t maxBytes = 0;
    bool skipPictureBody = false;
    // Set when the body filled maxBytes or is a picture's; the abort that follows is then reported
    // as Ok.
    bool full = false; // the body reached maxBytes, or is a picture's: the rest was left unread on purpose
    bool done = false;
    char errorText[CURL_ERROR_SIZE] = {};

    BatchTransfer() = default;
    BatchTransfer(const BatchTransfer&) = delete;
    BatchTransfer& operator=(const BatchTransfer&) = delete;
    // The handle is removed from the multi handle in FetchAll before this runs at the end of that
    // call.
    ~BatchTransfer()
    {
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static std::size_t OnBody(char* data, std::size_t, std::size_t length, void* user)
    {
        auto& self = *static_cast<BatchTransfer*>(user);
        // The picture test runs only while nothing has been appended, that is on the first body
        // piece.
        if (self.skipPictureBody && self.result->body.empty())
        {
            const char* type = nullptr;
            curl_easy_getinfo(self.easy, CURLINFO_CONTENT_TYPE, &type);
            if (type != nullptr && std::string_view(type).size() >= 6 && curl_strnequal(type, "image/", 6) != 0)
            {
                self.full = true;
                // Returning 0 makes libcurl abort with CURLE_WRITE_ERROR, which FetchAll reads as
                // a finished fetch because full is set.
                return 0;
            }
        }
        // Example: maxBytes 1000 with 900 bytes held and a 300-byte piece appends 100, sets full
        // and aborts.
        const std::size_t room = self.maxBytes - self.result->body.size();
        self.result->body.append(data, std::min(length, room));
        if (length <= room)
            return length;
        self.full = true;
        return 0;
    }
};
} // namespace

CurlClient::CurlClient() : impl_(std::make_unique<Impl>())
{
    InitialiseLibcurlOnce();
}

CurlClient::~CurlClient()
{
    Close();
}

bool CurlClient::Open(const Settings& settings)
{
    // Closing first lets Open be called again on an open client to take new settings.
    Close();
    Impl& impl = *impl_;
    impl.settings = settings;
    CURLM* multi = curl_multi_init();
    impl.easy = curl_easy_init();
    {
        std::lock_guard lock(impl.handleMutex);
        // The multi handle is published under handleMutex so that a concurrent RequestStop never
        // wakes a half-made handle.
        impl.multi = multi;
    }
    if (impl.multi == nullptr || impl.easy == nullptr || !impl.Configure() ||
        curl_multi_setopt(impl.multi, CURLMOPT_MAXCONNECTS, 1L) != CURLM_OK)
    {
        // A failure leaves the client closed, so IsOpen reports false and Send returns
        // ConnectFailed.
        Close();
        return false;
    }
    return true;
}

void CurlClient::Close()
{
    Impl& impl = *impl_;
    if (impl.multi != nullptr && impl.easy != nullptr)
        impl.Detach();
    curl_easy_cleanup(impl.easy);
    impl.easy = nullptr;
    curl_slist_free_all(impl.headers);
    impl.headers = nullptr;
    // The multi handle is freed under the same mutex RequestStop takes, so a wake-up never touches
    // a freed handle.
    std::lock_guard lock(impl.handleMutex);
    curl_multi_cleanup(impl.multi);
    impl.multi = nullptr;
}

bool CurlClient::IsOpen() const
{
    return impl_->easy != nullptr;
}

CurlClient::Outcome CurlClient::Send(const Request& request)
{
    Impl& impl = *impl_;
    if (impl.easy == nullptr)
        return Outcome::ConnectFailed;
    if (impl.stop.load())
        return Outcome::Stopped;
    // Any transfer still attached from the previous Send is dropped along with its unread body.
    impl.Detach();
    impl.bodyStarted = false;
    impl.connected = false;
    impl.lastActivity = Clock::now();
    impl.errorText[0] = '\0';

    curl_slist_free_all(impl.headers);
    impl.headers = nullptr;
    for (const std::string& line : request.headers)
        impl.headers = curl_slist_append(impl.headers, line.c_str());
    CURL* easy = impl.easy;
    if (request.method == "POST")
    {
        // A server gets the body at once, as from any browser, not after an interim 100 answer.
        impl.headers = curl_slist_append(impl.headers, "Expect:");
        // libcurl reads POST fields in place, so the body is copied into impl.body, which lives
        // until the next Send.
        impl.body = request.body;
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, impl.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(impl.body.size()));
    }
    else
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, impl.headers);
    const std::string url = RequestLineUrl(request.url);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_REFERER, request.referrer.empty() ? nullptr : request.referrer.c_str());
    const bool credentials = !request.user.empty();
    curl_easy_setopt(easy, CURLOPT_USERNAME, credentials ? request.user.c_str() : nullptr);
    curl_easy_setopt(easy, CURLOPT_PASSWORD, credentials ? request.password.c_str() : nullptr);
    // With more than one method allowed, libcurl sends first without credentials and answers the
    // server's challenge, as a browser does; a password never goes out unasked.
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, credentials ? CURLAUTH_ANY : CURLAUTH_BASIC);
    // A deadline of zero means no overall time limit for libcurl.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.deadline.count()));

    if (curl_multi_add_handle(impl.multi, easy) != CURLM_OK)
        return Outcome::Failed;
    impl.attached = true;
    // Send returns as soon as the first body bytes arrive, so status and headers are known before
    // the body is read; an answer with no body returns Ok once it completes.
    const Outcome outcome = impl.Drive([&impl] { return impl.bodyStarted; });
    if (outcome != Outcome::Ok)
        impl.Detach();
    return outcome;
}

int CurlClient::Status() const
{
    long status = 0;
    // Zero means no answer yet or a closed client.
    if (impl_->easy == nullptr || curl_easy_getinfo(impl_->easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return 0;
    return static_cast<int>(status);
}

std::optional<std::string> CurlClient::Header(std::string_view name) const
{
    curl_header* header = nullptr;
    const std::string key(name);
    // Index 0 with request -1 picks the first occurrence of the header in the last answer
    // received.
    if (impl_->easy == nullptr || curl_easy_header(impl_->easy, key.c_str(), 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return std::nullopt;
    return std::string(header->value);
}

std::int64_t CurlClient::LastModified() const
{
    // -1 means the server gave no usable Last-Modified time or the client is closed.
    curl_off_t time = -1;
    if (impl_->easy == nullptr || curl_easy_getinfo(impl_->easy, CURLINFO_FILETIME_T, &time) != CURLE_OK)
        return -1;
    return time;
}

std::optional<std::chrono::seconds> CurlClient::RetryAfter() const
{
    const std::optional<std::string> header = Header("Retry-After");
    if (!header)
        return std::nullopt;
    return RetryAfterOf(*header, std::time(nullptr));
}

CurlClient::ReadResult CurlClient::Read(char* into, std::size_t space)
{
    Impl& impl = *impl_;
    if (!impl.attached)
        return {0, Outcome::Failed};
    // Staged bytes are always handed over first, without touching the network.
    if (impl.Staged() > 0)
    {
        const std::size_t count = std::min(space, impl.Staged());
        std::memcpy(into, impl.staging.data() + impl.stagingOffset, count);
        impl.stagingOffset += count;
        return {count, Outcome::Ok};
    }
    impl.target = into;
    impl.targetSpace = space;
    impl.delivered = 0;
    impl.lastActivity = Clock::now();
    Outcome outcome = Outcome::Ok;
    // Unpausing can make libcurl call OnBody at once, filling the buffer before Drive runs; hence
    // the delivered test below.
    if (impl.paused)
    {
        impl.paused = false;
        if (curl_easy_pause(impl.easy, CURLPAUSE_CONT) != CURLE_OK)
            outcome = Outcome::Failed;
    }
    if (outcome == Outcome::Ok && impl.delivered == 0)
        outcome = impl.Drive([&impl] { return impl.delivered > 0; });
    impl.target = nullptr;
    impl.targetSpace = 0;
    // Bytes received before a failure or stop are returned as Ok; the failure shows on the next
    // Read.
    if (impl.delivered > 0)
        return {impl.delivered, Outcome::Ok};
    return {0, outcome};
}

void CurlClient::Finish()
{
    if (impl_->multi != nullptr)
        impl_->Detach();
}

std::vector<CurlClient::Fetched> CurlClient::FetchAll(const std::vector<Request>& requests, std::size_t maxBytes,
                                                      std::chrono::steady_clock::time_point deadline)
{
    Impl& impl = *impl_;
    // Results keep the order of the requests; a request that could not be started keeps its
    // default Fetched.
    std::vector<Fetched> results(requests.size());
    if (impl.easy == nullptr || impl.stop.load())
        return results;
    // The client's own transfer is detached first, so only the batch runs on the multi handle.
    impl.Detach();
    const auto remainingMs = [deadline]
    {
        // At least 1 ms, since libcurl takes a timeout of zero as no limit.
        return std::max<long>(
            1,
            static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    std::vector<std::unique_ptr<BatchTransfer>> transfers;
    for (std::size_t i = 0; i < requests.size(); ++i)
    {
        auto transfer = std::make_unique<BatchTransfer>();
        // The copy carries the client's callbacks and their data pointer to Impl, so each is
        // replaced or cleared below.
        transfer->easy = curl_easy_duphandle(impl.easy);
        transfer->result = &results[i];
        transfer->maxBytes = maxBytes;
        transfer->skipPictureBody = requests[i].skipPictureBody;
        if (transfer->easy == nullptr)
            continue;
        CURL* easy = transfer->easy;
        for (const std::string& line : requests[i].headers)
            transfer->headers = curl_slist_append(transfer->headers, line.c_str());
        const std::string url = RequestLineUrl(requests[i].url);
        // What the copy took over of the client's own transfer is set anew.
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (requests[i].method == "HEAD")
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_REFERER, requests[i].referrer.empty() ? nullptr : requests[i].referrer.c_str());
        // Batch requests never carry credentials, whatever the client's last Send used.
        curl_easy_setopt(easy, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(easy, CURLOPT_PASSWORD, nullptr);
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, remainingMs());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &BatchTransfer::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, nullptr);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, nullptr);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
        // PRIVATE lets a completion message lead back to its transfer.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        if (curl_multi_add_handle(impl.multi, easy) != CURLM_OK)
            continue;
        transfers.push_back(std::move(transfer));
    }
    std::size_t running = transfers.size();
    // Polls until all transfers finish, a stop is requested or the deadline passes, waiting at
    // most one second between rounds.
    while (running > 0 && !impl.stop.load() && Clock::now() < deadline)
    {
        int active = 0;
        if (curl_multi_perform(impl.multi, &active) != CURLM_OK)
            break;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(impl.multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            BatchTransfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            long status = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            transfer->result->status = static_cast<int>(status);
            const char* type = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_CONTENT_TYPE, &type);
            transfer->result->contentType = type != nullptr ? type : "";
            const char* location = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_REDIRECT_URL, &location);
            transfer->result->location = location != nullptr ? location : "";
            curl_header* retryAfter = nullptr;
            if (curl_easy_header(message->easy_handle, "Retry-After", 0, CURLH_HEADER, -1, &retryAfter) == CURLHE_OK)
                transfer->result->retryAfter = RetryAfterOf(retryAfter->value, std::time(nullptr));
            const CURLcode code = message->data.result;
            transfer->result->outcome =
                transfer->full && code == CURLE_WRITE_ERROR ? Outcome::Ok : OutcomeOf(code, transfer->errorText);
            transfer->done = true;
            --running;
        }
        if (running > 0)
            (void)curl_multi_poll(impl.multi, nullptr, 0,
                                  static_cast<int>(std::min<long>(remainingMs(), kLongestPollMs)), nullptr);
    }
    for (const auto& transfer : transfers)
    {
        // Every handle is removed from the multi handle before the transfers, and with them the
        // easy handles, are freed on return.
        curl_multi_remove_handle(impl.multi, transfer->easy);
        if (!transfer->done)
        {
            // An unfinished transfer reports Stopped or TimedOut, and its partial body is
            // discarded.
            transfer->result->outcome = impl.stop.load() ? Outcome::Stopped : Outcome::TimedOut;
            transfer->result->body.clear();
        }
    }
    return results;
}

void CurlClient::RequestStop()
{
    Impl& impl = *impl_;
    // The flag is set before the wake-up, so the woken Drive or FetchAll loop sees it on its next
    // check.
    impl.stop.store(true);
    std::lock_guard lock(impl.handleMutex);
    if (impl.multi != nullptr)
        curl_multi_wakeup(impl.multi);
}

bool CurlClient::StopRequested() const
{
    return impl_->stop.load();
}

} // namespace fotorake
