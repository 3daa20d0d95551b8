#include "tests/support/http_test_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/base64.h"

namespace fotorake
{

namespace
{
// A request's header block larger than this is refused: the client under test never sends one.
constexpr std::size_t kMaxHeaderBlock = 64 * 1024;

// Byte-wise ASCII comparison without regard to case, used for header names and for the Connection
// value.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A '\r' is trimmed only at the end, where a stray one would sit before the line break.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Codes not listed get a generic phrase; the number alone carries the meaning.
std::string_view ReasonPhrase(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Extensions are compared with their case, so ".JPG" is served as application/octet-stream.
std::string_view ContentTypeOf(const std::filesystem::path& file)
{
    const std::string extension = file.extension().string();
    if (extension == ".html" || extension == ".htm")
        return "text/html";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".gif")
        return "image/gif";
    if (extension == ".png" || extension == ".apng")
        return "image/png";
    if (extension == ".webp")
        return "image/webp";
    if (extension == ".avif")
        return "image/avif";
    if (extension == ".svg")
        return "image/svg+xml";
    if (extension == ".js")
        return "application/javascript";
    return "application/octet-stream";
}

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A '%' that is not followed by two hex digits is copied as it stands; "%2e" becomes '.',
        // which lets Answer catch encoded dot segments.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            decoded.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        }
        else
            decoded.push_back(text[i]);
    }
    return decoded;
}

// Reads one request from the stream; `pending` keeps bytes that arrived beyond it.
std::optional<RecordedRequest> ReadRequest(ServerStream& stream, std::string& pending)
{
    std::size_t headerEnd;
    char piece[16 * 1024];
    // pending may already hold a whole header block from an earlier read, when requests come
    // pipelined.
    while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos)
    {
        // Checked before each read, so the block may pass the limit by up to one piece before it
        // is refused.
        if (pending.size() > kMaxHeaderBlock)
            return std::nullopt;
        const long got = stream.Read(piece, sizeof piece);
        if (got <= 0)
            return std::nullopt;
        pending.append(piece, static_cast<std::size_t>(got));
    }
    RecordedRequest request;
    const std::string_view block(pending.data(), headerEnd);
    std::size_t lineEnd = block.find("\r\n");
    const std::string_view requestLine = block.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t lastSpace = requestLine.rfind(' ');
    // The request line needs two distinct spaces, method, target and version; a line with only one
    // ends the connection.
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
        return std::nullopt;
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    request.version = requestLine.substr(lastSpace + 1);
    // Each later line is split at its first colon, lines without one are ignored, and repeated
    // headers are all kept in order.
    while (lineEnd != std::string_view::npos)
    {
        const std::size_t start = lineEnd + 2;
        lineEnd = block.find("\r\n", start);
        const std::string_view line =
            block.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    // Drops the header block and its CRLFCRLF, so pending starts at the body.
    pending.erase(0, headerEnd + 4);
    const std::size_t bodyLength =
        request.Header("Content-Length") ? std::stoul(*request.Header("Content-Length")) : std::size_t{0};
    while (pending.size() < bodyLength)
    {
        const long got = stream.Read(piece, sizeof piece);
        if (got <= 0)
            return std::nullopt;
        pending.append(piece, static_cast<std::size_t>(got));
    }
    // Bytes past this body stay in pending for the next request on the same connection.
    request.body = pending.substr(0, bodyLength);
    pending.erase(0, bodyLength);
    return request;
}

// The first byte of an open-ended or closed "Range: bytes=N-[M]" request, with its last byte.
struct ByteRange
{
    std::size_t first;
    std::optional<std::size_t> last;
};

// "bytes=100-" gives first 100 with no last byte, and "bytes=100-199" gives last 199; the suffix
// form "bytes=-500" is refused, so the whole body is sent.
std::optional<ByteRange> ParseRange(const std::optional<std::string>& header)
{
    if (!header || header->rfind("bytes=", 0) != 0)
        return std::nullopt;
    const std::string rangeText = header->substr(6);
    const std::size_t dash = rangeText.find('-');
    if (dash == std::string::npos || dash == 0)
        return std::nullopt;
    ByteRange range{std::stoul(rangeText.substr(0, dash)), std::nullopt};
    if (dash + 1 < rangeText.size())
        range.last = std::stoul(rangeText.substr(dash + 1));
    return range;
}

// A file's size is read when the reply is sent, so the file may change between requests.
std::size_t BodySize(const CannedReply& reply)
{
    return reply.bodyFile.empty() ? reply.body.size() : std::filesystem::file_size(reply.bodyFile);
}

// A write to a socket the client has closed raises SIGPIPE, which would end the test program; once
// it is ignored for the process, Write fails instead.
void IgnoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}
} // namespace

// The first header with this name wins, whatever the case of its letters.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
    {
        if (EqualsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

std::size_t RecordedRequest::HeaderCount(std::string_view name) const
{
    return static_cast<std::size_t>(std::count_if(
        headers.begin(), headers.end(), [&](const auto& header) { return EqualsIgnoringCase(header.first, name); }));
}

// The query is cut off, so routes and folder lookups match on the path alone.
std::string RecordedRequest::Path() const
{
    return target.substr(0, target.find('?'));
}

CannedReply TextReply(std::string body, std::string contentType)
{
    CannedReply reply;
    reply.headers.emplace_back("Content-Type", std::move(contentType));
    reply.body = std::move(body);
    return reply;
}

// The HTML body and its Content-Type come from TextReply; only the status and Location are added.
CannedReply RedirectReply(int status, std::string location)
{
    CannedReply reply = TextReply("<html>moved</html>");
    reply.status = status;
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

ReplyHandler BasicAuthHandler(std::string user, std::string password, CannedReply granted)
{
    // Built once; the request must carry exactly this text, scheme word included, or it gets the
    // 401 challenge.
    const std::string expected = "Basic " + Base64Encode(user + ":" + password);
    return [expected, granted = std::move(granted)](const RecordedRequest& request)
    {
        if (request.Header("Authorization") == expected)
            return granted;
        CannedReply challenge = TextReply("<html>who are you?</html>");
        challenge.status = 401;
        challenge.headers.emplace_back("WWW-Authenticate", "Basic realm=\"fotorake test\"");
        return challenge;
    };
}

HttpTestServer::HttpTestServer()
{
    // Started in the constructor, so Url is usable as soon as the object exists.
    Start();
}

HttpTestServer::HttpTestServer(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile)
    : tls_(std::make_unique<TlsContext>(certificateFile, keyFile))
{
    Start();
}

HttpTestServer::~HttpTestServer()
{
    Stop();
}

void HttpTestServer::Start()
{
    IgnoreBrokenPipes();
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so the kernel picks a free one, which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 128) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        // The descriptor is closed here because a throwing constructor never reaches the
        // destructor.
        if (listenFd_ >= 0)
            close(listenFd_);
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // The accept thread starts only after port_ is set.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

std::string HttpTestServer::Url(std::string_view path) const
{
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + std::string(path);
}

void HttpTestServer::Route(const std::string& path, CannedReply reply)
{
    // The reply is captured once and copied out for each request.
    Route(path, [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void HttpTestServer::Route(const std::string& path, ReplyHandler handler)
{
    std::lock_guard lock(mutex_);
    // A new handler replaces the old one for later requests only, since Answer copies the handler
    // under the lock.
    routes_[path] = std::move(handler);
}

void HttpTestServer::ServeFolder(std::filesystem::path root)
{
    std::lock_guard lock(mutex_);
    folder_ = std::move(root);
}

std::vector<std::string> HttpTestServer::WholeBodies() const
{
    std::lock_guard lock(mutex_);
    return wholeBodies_;
}

std::vector<RecordedRequest> HttpTestServer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::multiset<std::string> HttpTestServer::RequestedPaths() const
{
    std::multiset<std::string> paths;
    for (const RecordedRequest& request : Requests())
        paths.insert(request.Path());
    return paths;
}

std::size_t HttpTestServer::ConnectionCount() const
{
    std::lock_guard lock(mutex_);
    return connectionCount_;
}

void HttpTestServer::ReleaseStalls()
{
    std::lock_guard lock(mutex_);
    stallsReleased_ = true;
    stallReleased_.notify_all();
}

void HttpTestServer::Stop()
{
    {
        std::lock_guard lock(mutex_);
        // A second Stop, such as the destructor's after an explicit one, does nothing.
        if (stopping_)
            return;
        stopping_ = true;
        // Shutting the streams down wakes connection threads blocked in Read or Write, and the
        // notify wakes bodies that wait on a stall or delay.
        for (auto& connection : connections_)
            connection.stream->Shutdown();
        stallReleased_.notify_all();
    }
    // Makes the blocked accept4 fail, so AcceptLoop returns and can be joined.
    shutdown(listenFd_, SHUT_RDWR);
    acceptThread_.join();
    close(listenFd_);
    std::list<Connection> remaining;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock but joined outside it, because each connection thread takes the
        // mutex to mark itself finished.
        remaining.swap(connections_);
    }
    for (auto& connection : remaining)
        connection.thread.join();
}

void HttpTestServer::AcceptLoop()
{
    for (;;)
    {
        // Interrupted or aborted accepts are retried; any other error, including the one that
        // Stop's shutdown causes, ends the loop.
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // Threads of closed connections are joined as new ones arrive, so the list does not grow
        // across a long test.
        JoinFinishedConnections();
        // A reply goes out as head and body in separate writes: without this, each reply would wait
        // for the client's delayed acknowledgement.
        const int noDelay = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        std::unique_ptr<ServerStream> stream = tls_ ? tls_->Wrap(fd) : std::make_unique<ServerStream>(fd);
        // A stream that the TLS context does not wrap is dropped without a thread.
        if (!stream)
            continue;
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        // std::list keeps each element's address while others are added or spliced out, so the
        // thread may hold a reference to its own Connection.
        Connection& connection = connections_.emplace_back();
        connection.stream = std::move(stream);
        // Numbers start at 1 and are stored in each request, so tests can tell which requests
        // shared a connection.
        const int number = static_cast<int>(++connectionCount_);
        connection.thread = std::thread([this, &connection, number] { Serve(connection, number); });
    }
}

void HttpTestServer::JoinFinishedConnections()
{
    std::list<Connection> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();)
        {
            auto next = std::next(it);
            if (it->finished)
                finished.splice(finished.end(), connections_, it);
            it = next;
        }
    }
    for (auto& connection : finished)
        connection.thread.join();
}

void HttpTestServer::Serve(Connection& connection, int number)
{
    ServerStream& stream = *connection.stream;
    // Requests are read only after the stream's handshake succeeds.
    if (stream.Handshake())
    {
        std::string pending;
        while (auto request = ReadRequest(stream, pending))
        {
            request->connection = number;
            request->received = std::chrono::steady_clock::now();
            {
                std::lock_guard lock(mutex_);
                // Recorded before answering, so a request appears even if its reply fails.
                requests_.push_back(*request);
            }
            // The loop ends when a reply fails or the connection is not kept alive.
            if (!SendReply(stream, *request, Answer(*request)))
                break;
        }
    }
    stream.Shutdown();
    std::lock_guard lock(mutex_);
    // Set only after Shutdown, so JoinFinishedConnections joins only threads that are about to
    // return.
    connection.finished = true;
}

CannedReply HttpTestServer::Answer(const RecordedRequest& request)
{
    ReplyHandler handler;
    std::filesystem::path folder;
    {
        std::lock_guard lock(mutex_);
        // Routes match the exact path, with the query left out.
        if (auto route = routes_.find(request.Path()); route != routes_.end())
            handler = route->second;
        folder = folder_;
    }
    // The handler runs outside the lock, so it may block or call server methods that lock.
    if (handler)
        return handler(request);
    std::string path = PercentDecoded(request.Path());
    // Any ".." is refused after decoding: "/%2e%2e/x" decodes to "/../x" and gets 404.
    if (!folder.empty() && path.find("..") == std::string::npos && !path.empty() && path[0] == '/')
    {
        // A directory path is served from its index.html, so "/" reads the folder's index.html.
        if (path.back() == '/')
            path += "index.html";
        const std::filesystem::path file = folder / path.substr(1);
        if (std::filesystem::is_regular_file(file))
        {
            CannedReply reply;
            reply.bodyFile = file;
            reply.acceptRanges = true;
            reply.headers.emplace_back("Content-Type", ContentTypeOf(file));
            return reply;
        }
    }
    CannedReply missing = TextReply("<html>Not Found</html>");
    missing.status = 404;
    return missing;
}

bool HttpTestServer::SendReply(ServerStream& stream, const RecordedRequest& request, const CannedReply& reply)
{
    const std::size_t size = BodySize(reply);
    int status = reply.status;
    std::size_t offset = 0;
    std::size_t length = size;
    std::string head;
    // Ranges are honoured only for replies that accept them, such as folder files.
    const auto range = reply.acceptRanges ? ParseRange(request.Header("Range")) : std::nullopt;
    // Only a plain 200 becomes partial; other statuses keep their whole body.
    if (range && status == 200)
    {
        if (range->first >= size)
        {
            status = 416;
            length = 0;
            head += "Content-Range: bytes */" + std::to_string(size) + "\r\n";
        }
        else
        {
            status = 206;
            offset = range->first;
            const std::size_t last = std::min(range->last.value_or(size - 1), size - 1);
            length = last + 1 - offset;
            head += "Content-Range: bytes " + std::to_string(offset) + "-" + std::to_string(last) + "/" +
                    std::to_string(size) + "\r\n";
        }
    }
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (reply.acceptRanges)
        head += "Accept-Ranges: bytes\r\n";
    // Kept alive only for HTTP/1.1 without "Connection: close" and with a body that the
    // connection's end does not delimit.
    const bool keepAlive = reply.framing != BodyFraming::CloseDelimited && request.version == "HTTP/1.1" &&
                           !EqualsIgnoringCase(request.Header("Connection").value_or(""), "close");
    // announcedLength lets the header state a length other than the bytes actually sent.
    if (reply.framing == BodyFraming::ContentLength)
        head += "Content-Length: " + std::to_string(reply.announcedLength.value_or(length)) + "\r\n";
    else if (reply.framing == BodyFraming::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    if (!keepAlive)
        head += "Connection: close\r\n";
    // The status line is built last, because a range may have turned the status into 206 or 416.
    head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(ReasonPhrase(status)) + "\r\n" + head + "\r\n";
    if (!stream.Write(head.data(), head.size()))
        return false;
    // These answers never have a body, whatever their length says.
    if (request.method == "HEAD" || status == 204 || status == 304 || status < 200)
        return keepAlive;
    // wholeBodies_ gets the path only when SendBody reports the whole body sent.
    const bool bodySent = SendBody(stream, reply, offset, length);
    if (bodySent)
    {
        std::lock_guard lock(mutex_);
        wholeBodies_.push_back(request.Path());
    }
    return bodySent && keepAlive;
}

bool HttpTestServer::SendBody(ServerStream& stream, const CannedReply& reply, std::size_t offset, std::size_t length)
{
    // cutAfter caps the bytes sent below the length the header states.
    const std::size_t limit = reply.cutAfter ? std::min(length, *reply.cutAfter) : length;
    std::ifstream file;
    if (!reply.bodyFile.empty())
    {
        file.open(reply.bodyFile, std::ios::binary);
        // Starts at the range's first byte.
        file.seekg(static_cast<std::streamoff>(offset));
    }
    const bool chunked = reply.framing == BodyFraming::Chunked;
    std::string piece;
    for (std::size_t sent = 0; sent < limit;)
    {
        // Pauses at exactly stallAfter bytes until ReleaseStalls or Stop.
        if (reply.stallAfter && sent == *reply.stallAfter && !WaitWhileStalled())
            return false;
        // The delay falls between pieces, not before the first, and waits on the condition
        // variable so that Stop ends it early.
        if (sent > 0 && reply.pieceDelay.count() > 0)
        {
            std::unique_lock lock(mutex_);
            if (stallReleased_.wait_for(lock, reply.pieceDelay, [this] { return stopping_; }))
                return false;
        }
        // A pieceSize of 0 is taken as 1.
        std::size_t count = std::min(std::max<std::size_t>(reply.pieceSize, 1), limit - sent);
        // The piece ends right at the stall point: with pieceSize 1000 and stallAfter 1500, the
        // pieces are 1000 and 500, then the stall, then the rest.
        if (reply.stallAfter && sent < *reply.stallAfter)
            count = std::min(count, *reply.stallAfter - sent);
        if (file.is_open())
        {
            piece.resize(count);
            file.read(piece.data(), static_cast<std::streamsize>(count));
        }
        else
            piece.assign(reply.body, offset + sent, count);
        if (chunked)
        {
            char size[32];
            // The chunk size is written in lower-case hex: 4096 bytes give "1000\r\n".
            std::snprintf(size, sizeof size, "%zx\r\n", count);
            piece = size + piece + "\r\n";
        }
        if (!stream.Write(piece.data(), piece.size()))
            return false;
        sent += count;
    }
    // An endless reply keeps sending filler after its body until Stop or a failed write.
    if (reply.endless)
        return SendFillerForEver(stream, reply);
    // A cut or misannounced body returns false with no last chunk, so the connection closes and
    // the client sees it end short: with announcedLength 200 and 100 bytes sent, this returns
    // false.
    if ((reply.cutAfter && *reply.cutAfter < length) || (reply.announcedLength && *reply.announcedLength != length))
        return false;
    return !chunked || stream.Write("0\r\n\r\n", 5);
}

bool HttpTestServer::SendFillerForEver(ServerStream& stream, const CannedReply& reply)
{
    const std::size_t size = std::max<std::size_t>(reply.pieceSize, 1);
    // The filler is NUL bytes, one piece of pieceSize at a time, framed as a chunk when the reply
    // is chunked.
    std::string piece(size, '\0');
    if (reply.framing == BodyFraming::Chunked)
    {
        char head[32];
        std::snprintf(head, sizeof head, "%zx\r\n", size);
        piece = head + piece + "\r\n";
    }
    for (;;)
    {
        {
            std::lock_guard lock(mutex_);
            // Checked before every write, so Stop ends the loop within one piece.
            if (stopping_)
                return false;
        }
        if (!stream.Write(piece.data(), piece.size()))
            return false;
    }
}

bool HttpTestServer::WaitWhileStalled()
{
    std::unique_lock lock(mutex_);
    // stallsReleased_ is not reset here, so once ReleaseStalls has run, later stalls do not wait;
    // the result is false only when Stop woke the wait.
    stallReleased_.wait(lock, [this] { return stopping_ || stallsReleased_; });
    return !stopping_;
}

} // namespace fotorake
