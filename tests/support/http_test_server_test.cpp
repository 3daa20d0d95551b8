/*
 * Drives HttpTestServer over raw TCP sockets so that every byte of its replies, framing and
 * injected faults included, can be checked as sent. RawClient holds one loopback connection per
 * object and reads until the server closes it or stays silent for a given time, so several
 * requests can share one connection and keep-alive shows in the results. Each test builds its own
 * server, routes replies, sends hand-written requests made by Get, and compares the raw reply
 * text, with BodyOf taking the part after the header block.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

// A raw client: sends bytes, then collects the reply until the server closes or stays quiet.
class RawClient
{
public:
    explicit RawClient(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        // A failed connect is recorded, but the object is still built and later sends then fail on
        // their own.
        EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~RawClient() { close(fd_); }

    // A short send counts as a failure; the assertion leaves only Send, not the test.
    void Send(const std::string& bytes) { ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }

    // Reads until the server closes (closed = true) or nothing arrives for `quiet`.
    std::string Receive(std::chrono::milliseconds quiet, bool* closed = nullptr)
    {
        std::string received;
        for (;;)
        {
            pollfd poller{fd_, POLLIN, 0};
            // `quiet` is the allowed gap between pieces, not the total time: a slow body keeps
            // being read as long as each piece arrives within it. A timeout (0) or a poll error
            // ends the read without marking the connection closed.
            if (poll(&poller, 1, static_cast<int>(quiet.count())) <= 0)
                break;
            char piece[65536];
            const ssize_t got = recv(fd_, piece, sizeof piece, 0);
            // recv gives 0 on an orderly close and -1 on an error; both are reported as closed.
            if (got <= 0)
            {
                if (closed != nullptr)
                    *closed = true;
                break;
            }
            received.append(piece, static_cast<std::size_t>(got));
        }
        return received;
    }

private:
    int fd_;
};

std::string Get(const std::string& path, const std::string& extra = "")
{
    // The blank line ends the header block, so `extra` must bring its own trailing CRLF for each
    // header it adds.
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

std::string BodyOf(const std::string& reply)
{
    // Everything after the first blank line, so chunk sizes and terminators stay part of the body
    // a chunked test compares.
    return reply.substr(reply.find("\r\n\r\n") + 4);
}
} // namespace

// The first client sends two requests on one kept-alive connection; the second client asks for
// Connection: close, and the server's close ends its Receive before the 2 s wait runs out.
TEST(HttpTestServer, RecordsEachRequestAndTheConnectionItCameOn)
{
    HttpTestServer server;
    server.Route("/form", TextReply("ok"));
    RawClient client(server.Port());
    client.Send("POST /form?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-First: one\r\nContent-Length: 7\r\n\r\na=1&b=2");
    EXPECT_NE(client.Receive(300ms).find("HTTP/1.1 200 OK\r\n"), std::string::npos);
    client.Send(Get("/missing"));
    // rfind with position 0 only matches at the start, so this checks that the reply begins with
    // the status line.
    EXPECT_EQ(client.Receive(300ms).rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);
    RawClient second(server.Port());
    second.Send(Get("/form", "Connection: close\r\n"));
    bool closed = false;
    second.Receive(2s, &closed);
    EXPECT_TRUE(closed);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/form?x=1");
    EXPECT_EQ(requests[0].Path(), "/form");
    EXPECT_EQ(requests[0].body, "a=1&b=2");
    const HeaderList expectedHeaders = {{"Host", "127.0.0.1"}, {"X-First", "one"}, {"Content-Length", "7"}};
    EXPECT_EQ(requests[0].headers, expectedHeaders);
    EXPECT_EQ(requests[0].Header("x-first"), "one");
    EXPECT_EQ(requests[0].connection, 1);
    EXPECT_EQ(requests[1].connection, 1);
    // A new RawClient means a new accepted connection, numbered 2.
    EXPECT_EQ(requests[2].connection, 2);
    EXPECT_EQ(server.ConnectionCount(), 2u);
}

TEST(HttpTestServer, FramesBodiesAsAsked)
{
    struct Case
    {
        BodyFraming framing;
        std::string expectedHeader;
        std::string expectedBody;
        bool closes;
    };
    // With pieceSize 5 the 11-byte body goes out as pieces of 5, 5 and 1 bytes; chunked framing
    // gives each its own hex size line, then the empty "0" chunk ends it.
    const Case cases[] = {
        {BodyFraming::ContentLength, "Content-Length: 11\r\n", "hello world", false},
        {BodyFraming::Chunked, "Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n5\r\n worl\r\n1\r\nd\r\n0\r\n\r\n",
         false},
        {BodyFraming::CloseDelimited, "Connection: close\r\n", "hello world", true},
    };
    for (const Case& c : cases)
    {
        HttpTestServer server;
        CannedReply reply = TextReply("hello world");
        reply.framing = c.framing;
        reply.pieceSize = 5;
        server.Route("/", reply);
        RawClient client(server.Port());
        client.Send(Get("/"));
        bool closed = false;
        const std::string received = client.Receive(300ms, &closed);
        EXPECT_NE(received.find(c.expectedHeader), std::string::npos) << received;
        // Only ContentLength framing may announce a length at all.
        EXPECT_EQ(received.find("Content-Length") != std::string::npos, c.framing == BodyFraming::ContentLength);
        EXPECT_EQ(BodyOf(received), c.expectedBody);
        // The two kept-alive framings end Receive by its 300 ms quiet gap, so `closed` stays false
        // for them.
        EXPECT_EQ(closed, c.closes);
    }
}

// Range is honoured only on the route whose reply sets acceptRanges. "bytes=4-" on the 10-byte
// body gives bytes 4 to 9 of 10, six bytes; a start of 10 equals the length, so nothing is left
// and 416 comes back.
TEST(HttpTestServer, AnswersOpenRangesOnlyWhenAskedTo)
{
    HttpTestServer server;
    CannedReply reply = TextReply("0123456789", "image/jpeg");
    server.Route("/plain", reply);
    reply.acceptRanges = true;
    server.Route("/ranged", reply);
    RawClient client(server.Port());

    client.Send(Get("/ranged", "Range: bytes=4-\r\n"));
    std::string received = client.Receive(300ms);
    EXPECT_EQ(received.rfind("HTTP/1.1 206 Partial Content\r\n", 0), 0u);
    EXPECT_NE(received.find("Content-Range: bytes 4-9/10\r\n"), std::string::npos);
    EXPECT_NE(received.find("Accept-Ranges: bytes\r\n"), std::string::npos);
    EXPECT_EQ(BodyOf(received), "456789");

    client.Send(Get("/ranged", "Range: bytes=10-\r\n"));
    EXPECT_EQ(client.Receive(300ms).rfind("HTTP/1.1 416 ", 0), 0u);

    client.Send(Get("/plain", "Range: bytes=4-\r\n"));
    received = client.Receive(300ms);
    EXPECT_EQ(received.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(received.find("Accept-Ranges"), std::string::npos);
    EXPECT_EQ(BodyOf(received), "0123456789");
}

// The header still announces all 1000 bytes, yet only 300 arrive before the server closes.
TEST(HttpTestServer, CutsOffABodyAndClosesTheConnection)
{
    HttpTestServer server;
    CannedReply reply = TextReply(std::string(1000, 'x'));
    reply.cutAfter = 300;
    server.Route("/cut", reply);
    RawClient client(server.Port());
    client.Send(Get("/cut"));
    bool closed = false;
    const std::string received = client.Receive(2s, &closed);
    EXPECT_TRUE(closed);
    EXPECT_NE(received.find("Content-Length: 1000\r\n"), std::string::npos);
    EXPECT_EQ(BodyOf(received), std::string(300, 'x'));
}

TEST(HttpTestServer, StallsABodyUntilReleased)
{
    HttpTestServer server;
    CannedReply reply = TextReply(std::string(1000, 'x'));
    reply.stallAfter = 100;
    server.Route("/stall", reply);
    RawClient client(server.Port());
    client.Send(Get("/stall"));
    bool closed = false;
    // The first 300 ms read stops at the stall with the header and 100 body bytes; the connection
    // stays open.
    EXPECT_EQ(BodyOf(client.Receive(300ms, &closed)), std::string(100, 'x'));
    EXPECT_FALSE(closed);
    server.ReleaseStalls();
    // After release only the remaining 900 body bytes follow, with no new header.
    EXPECT_EQ(client.Receive(300ms, &closed), std::string(900, 'x'));
    EXPECT_FALSE(closed);
}

// Six bytes in pieces of 2 make three pieces, with a 60 ms pause before the second and the third,
// so the whole reply takes at least 120 ms.
TEST(HttpTestServer, SpreadsASlowBodyOverTime)
{
    HttpTestServer server;
    CannedReply reply = TextReply("abcdef");
    reply.pieceSize = 2;
    reply.pieceDelay = 60ms;
    server.Route("/slow", reply);
    RawClient client(server.Port());
    const auto start = std::chrono::steady_clock::now();
    client.Send(Get("/slow", "Connection: close\r\n"));
    EXPECT_EQ(BodyOf(client.Receive(2s)), "abcdef");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 120ms);
}

// A request without credentials gets 401 with a Basic challenge; the same connection then retries
// with an Authorization header and receives the granted reply's body.
TEST(HttpTestServer, AsksForBasicCredentials)
{
    HttpTestServer server;
    server.Route("/private", BasicAuthHandler("ann", "pw", TextReply("secret")));
    RawClient client(server.Port());
    client.Send(Get("/private"));
    const std::string refused = client.Receive(300ms);
    EXPECT_EQ(refused.rfind("HTTP/1.1 401 ", 0), 0u);
    EXPECT_NE(refused.find("WWW-Authenticate: Basic realm="), std::string::npos);
    client.Send(Get("/private", "Authorization: Basic YW5uOnB3\r\n"));
    EXPECT_EQ(BodyOf(client.Receive(300ms)), "secret");
}

// secret.txt lies beside the served folder, not inside it. "/" yields index.html as text/html,
// "%20" in the target is decoded to the space in the file name, ranges work on files, and a target
// climbing out of the root with ".." gets 404.
TEST(HttpTestServer, ServesAFileTreeAndNothingOutsideIt)
{
    TempDir root;
    std::filesystem::create_directories(root / "site/a");
    WriteFileBytes(root / "site/index.html", "<html>home</html>");
    WriteFileBytes(root / "site/a/b c.jpg", "JPEGDATA");
    WriteFileBytes(root / "secret.txt", "no");
    HttpTestServer server;
    server.ServeFolder(root / "site");
    RawClient client(server.Port());

    client.Send(Get("/"));
    std::string received = client.Receive(300ms);
    EXPECT_NE(received.find("Content-Type: text/html\r\n"), std::string::npos);
    EXPECT_EQ(BodyOf(received), "<html>home</html>");
    client.Send(Get("/a/b%20c.jpg", "Range: bytes=4-\r\n"));
    received = client.Receive(300ms);
    EXPECT_EQ(received.rfind("HTTP/1.1 206 ", 0), 0u);
    EXPECT_EQ(BodyOf(received), "DATA");
    client.Send(Get("/../secret.txt"));
    EXPECT_EQ(client.Receive(300ms).rfind("HTTP/1.1 404 ", 0), 0u);
}
