#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/server_stream.h"

namespace fotorake
{

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it, headers in the order and spelling they were sent.
struct RecordedRequest
{
    std::string method;
    std::string target; // path and query, as on the request line
    std::string version;
    HeaderList headers;
    std::string body;
    int connection = 0; // 1 for the first connection the server accepted, 2 for the next, ...
    std::chrono::steady_clock::time_point received; // when its header block had arrived

    // The first header of that name (case ignored), or nullopt.
    [[nodiscard]] std::optional<std::string> Header(std::string_view name) const;
    // How many headers of that name were sent.
    [[nodiscard]] std::size_t HeaderCount(std::string_view name) const;
    // The target up to its "?".
    [[nodiscard]] std::string Path() const;
};

// How the length of a reply body is told to the client.
enum class BodyFraming
{
    ContentLength,  // "Content-Length" header
    Chunked,        // "Transfer-Encoding: chunked"
    CloseDelimited, // no length; the connection is closed after the body
};

// What the server answers, including the faults it can inject into the body.
struct CannedReply
{
    int status = 200;
    HeaderList headers;
    std::string body;
    std::filesystem::path bodyFile; // when set, the body is streamed from this file instead of `body`
    BodyFraming framing = BodyFraming::ContentLength;
    // Advertise "Accept-Ranges: bytes" and answer "Range: bytes=N-" with 206; otherwise Range is ignored.
    bool acceptRanges = false;
    // The body is sent in pieces of this size with this pause before each piece after the first.
    std::size_t pieceSize = 64 * 1024;
    std::chrono::milliseconds pieceDelay{0};
    // Fault: the connection is closed after this many body bytes (the announced length stays whole).
    std::optional<std::size_t> cutAfter;
    // Fault: after this many body bytes nothing more is sent until ReleaseStalls, which lets the rest
    // follow, or until the server stops.
    std::optional<std::size_t> stallAfter;
    // Fault: this length is announced instead of the body's own, and the connection is closed after the
    // body (a length beyond what 32 bits hold included).
    std::optional<std::uint64_t> announcedLength;
    // Fault: the body never ends; filler pieces follow it until the client goes away.
    bool endless = false;
};

using ReplyHandler = std::function<CannedReply(const RecordedRequest&)>;

// Canned replies for common cases.
[[nodiscard]] CannedReply TextReply(std::string body, std::string contentType = "text/html");
[[nodiscard]] CannedReply RedirectReply(int status, std::string location);
// Answers 401 with a Basic challenge unless the request carries these credentials; then `granted`.
[[nodiscard]] ReplyHandler BasicAuthHandler(std::string user, std::string password, CannedReply granted);

// An HTTP/1.1 server on 127.0.0.1 with an ephemeral port, run on its own threads inside the test. It
// answers from routes (exact paths, query ignored), then from a file tree, else 404; it keeps
// connections alive, records every request and counts the connections it accepted.
class HttpTestServer
{
public:
    HttpTestServer();
    // HTTPS with this certificate chain and key (PEM files).
    HttpTestServer(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    [[nodiscard]] int Port() const { return port_; }
    // "http://127.0.0.1:PORT" + path (or https).
    [[nodiscard]] std::string Url(std::string_view path) const;

    void Route(const std::string& path, CannedReply reply);
    void Route(const std::string& path, ReplyHandler handler);
    // Paths without a route are served from files under `root` (GET, with ranges).
    void ServeFolder(std::filesystem::path root);

    [[nodiscard]] std::vector<RecordedRequest> Requests() const;
    // The path of every request so far, as often as it was asked.
    [[nodiscard]] std::multiset<std::string> RequestedPaths() const;
    // The paths whose reply body was written out to its end, once per reply; a reply the client cut
    // short (it closed the connection before the body's last piece) is not among them.
    [[nodiscard]] std::vector<std::string> WholeBodies() const;
    [[nodiscard]] std::size_t ConnectionCount() const;
    // Lets every stalled reply, and every one that stalls later, go on.
    void ReleaseStalls();
    // Closes the listening socket and every connection; called by the destructor.
    void Stop();

private:
    struct Connection
    {
        std::unique_ptr<ServerStream> stream;
        std::thread thread;
        bool finished = false;
    };

    void Start();
    void AcceptLoop();
    void Serve(Connection& connection, int number);
    [[nodiscard]] CannedReply Answer(const RecordedRequest& request);
    // False when the connection must close after this reply.
    [[nodiscard]] bool SendReply(ServerStream& stream, const RecordedRequest& request, const CannedReply& reply);
    [[nodiscard]] bool SendBody(ServerStream& stream, const CannedReply& reply, std::size_t offset, std::size_t length);
    // Until the client or the server ends the connection; always false.
    [[nodiscard]] bool SendFillerForEver(ServerStream& stream, const CannedReply& reply);
    // False when the server stops instead.
    [[nodiscard]] bool WaitWhileStalled();
    void JoinFinishedConnections();

    std::unique_ptr<TlsContext> tls_;
    int listenFd_ = -1;
    int port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    std::condition_variable stallReleased_;
    bool stopping_ = false;
    bool stallsReleased_ = false;
    std::map<std::string, ReplyHandler> routes_;
    std::filesystem::path folder_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::string> wholeBodies_;
    std::list<Connection> connections_;
    std::size_t connectionCount_ = 0;
};

} // namespace fotorake
