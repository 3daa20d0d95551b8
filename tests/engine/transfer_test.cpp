#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "engine/engine_result.h"
#include "engine/run_counters.h"
#include "engine/run_observer.h"
#include "engine/transfer.h"
#include "model/stored_name_index.h"
#include "model/system_options.h"
#include "platform/stored_name.h"
#include "tests/picture/header_fixtures.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tinyproxy_process.h"
#include "tests/support/wait_for.h"

using namespace fotorake;

// Readable failures: the end by name and the byte count. In the result's namespace, where the test
// framework looks for it.
namespace fotorake
{
static void PrintTo(const TransferResult& result, std::ostream* out)
{
    constexpr const char* kEnds[] = {"Stored", "Duplicate", "Refused", "NoRoom", "Failed"};
    *out << kEnds[static_cast<int>(result.end)] << "(" << result.bytes << ")";
}
} // namespace fotorake

namespace
{
using namespace std::chrono_literals;

TransferSettings TestSession()
{
    TransferSettings session;
    session.agent = "Fotorake test agent";
    session.timeout = 10'000;
    return session;
}

// The task the tests fetch for: no account, and a profile that takes every picture.
TransferTask TaskWithProfile(const ProfileRecord& profile)
{
    TransferTask task;
    task.profile = profile;
    return task;
}
constexpr TransferResult kFailed{TransferEnd::Failed, 0};
constexpr TransferResult kDuplicate{TransferEnd::Duplicate, 0};
constexpr TransferResult kRefused{TransferEnd::Refused, 0};

TransferResult Stored(std::int64_t bytes)
{
    return {TransferEnd::Stored, bytes};
}

struct StatusCall
{
    std::string text;
    std::optional<int> percent;
};

class RecordingObserver : public RunObserver
{
public:
    void ConnectionStatus(int connection, std::string_view text, std::optional<int> percent) override
    {
        std::lock_guard lock(mutex_);
        connections_.push_back(connection);
        calls_.push_back({std::string(text), percent});
    }
    void RunMessage(std::string_view) override {}
    void RunEnded() override {}
    std::vector<StatusCall> Calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<int> Connections() const
    {
        std::lock_guard lock(mutex_);
        return connections_;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
        connections_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<StatusCall> calls_;
    std::vector<int> connections_;
};

// The picture database's duplicate test: a name is in use when its first 22 characters agree.
class FakeStoredNames : public StoredNameIndex
{
public:
    std::vector<std::string> names;
    // A name another transfer records while this one runs: in use from check number `recordedAtCheck` on.
    std::string recordedMeanwhile;
    int recordedAtCheck = 0;
    mutable int checks = 0;

    bool NameInUse(std::string_view storedName) const override
    {
        ++checks;
        const auto same = [&](const std::string& name) { return name.substr(0, 22) == storedName.substr(0, 22); };
        const bool recorded = !recordedMeanwhile.empty() && checks >= recordedAtCheck;
        return std::any_of(names.begin(), names.end(), same) || (recorded && same(recordedMeanwhile));
    }
};

// The Accept of a request for a task whose profile takes every kind but SVG, which is left out by default.
constexpr std::string_view kAcceptEverything = "text/html,application/xhtml+xml,image/avif,image/webp,image/apng,"
                                               "image/svg+xml;q=0,image/*;q=0.8,*/*;q=0.5";

ProfileRecord AcceptEverything()
{
    ProfileRecord profile{};
    profile.getJpg = profile.getGif = profile.getBmp = profile.getTif = profile.getPcx = profile.getPng = 1;
    profile.getMpg = profile.getRm = profile.getAvi = profile.getAsf = 1;
    return profile;
}

// A JPEG of exactly `size` bytes: a real header with the given dimensions, then bytes that vary with
// `seed`, so that pictures of one size still get different store names.
std::string Jpeg(std::size_t size, int width = 640, int height = 480, unsigned seed = 1)
{
    std::string bytes = fixture::JpegHeader(1, 72, width, height);
    unsigned state = seed;
    while (bytes.size() < size)
    {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>((state >> 16) & 0x7F));
    }
    bytes.resize(size);
    return bytes;
}

// The store name the analysis gives these bytes when their size is announced as `announced`.
std::string StoreNameOf(const std::string& bytes, std::uint32_t announced)
{
    ImageInfo info;
    info.fileSize = announced;
    const std::size_t count = std::min<std::size_t>(bytes.size(), Transfer::kAnalysedBytes);
    EXPECT_EQ(info.AnalyseHeader("p.jpg", reinterpret_cast<const unsigned char*>(bytes.data()), count), 0);
    return info.storeName;
}

std::vector<std::string> FilesUnder(const std::filesystem::path& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    {
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    return files;
}

// True while a TCP connection whose local end is `port` is established (from /proc/net/tcp).
bool HasEstablishedConnectionOn(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "01" && std::stoi(local.substr(local.find(':') + 1), nullptr, 16) == port)
            return true;
    }
    return false;
}

class TransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pictures = folder / "pictures";
        std::filesystem::create_directories(pictures);
        Prepare(transfer, TestSession());
    }

    // Opens the session with the settings of the run added to the caller's session settings.
    void Prepare(Transfer& client, TransferSettings session = {})
    {
        session.pictureFolder = pictures;
        session.observer = &observer;
        session.counters = &counters;
        session.storedNames = &storedNames;
        client.SetTask(TaskWithProfile(AcceptEverything()));
        ASSERT_EQ(client.OpenSession(std::move(session)), 0);
    }

    TransferResult Fetch(const std::string& path, const std::string& postData = {}, const std::string& referrer = {})
    {
        std::string url = server.Url(path);
        EXPECT_EQ(transfer.Connect(url, referrer), 0);
        return transfer.Download({}, postData);
    }

    // Where the transfer writes a picture: its temporary name, until the worker records it.
    std::filesystem::path StoredPath() const { return *IncomingPicturePath(pictures, transfer.Facts().storeName); }

    TempDir folder;
    std::filesystem::path pictures;
    HttpTestServer server;
    RecordingObserver observer;
    RunCounters counters;
    FakeStoredNames storedNames;
    Transfer transfer;
};

TEST_F(TransferTest, KeepsAPageInTheBufferFollowedByAZero)
{
    struct Case
    {
        std::size_t size;
        BodyFraming framing;
        std::int64_t expected;
    };
    const Case cases[] = {
        {300'000, BodyFraming::ContentLength, 300'000}, {300'000, BodyFraming::Chunked, 300'000},
        {20'000, BodyFraming::ContentLength, 20'000},   {20'000, BodyFraming::Chunked, 20'000},
        {20'000, BodyFraming::CloseDelimited, 20'000},  {0, BodyFraming::ContentLength, 0},
    };
    for (const Case& c : cases)
    {
        std::string page = "<html>";
        for (int i = 0; page.size() < c.size; ++i)
            page += "<a href=\"p" + std::to_string(i) + ".html\">link</a>\n";
        page.resize(c.size);
        CannedReply reply = TextReply(page);
        reply.framing = c.framing;
        server.Route("/page.html", reply);
        counters.bytesReceived = 0;

        EXPECT_EQ(Fetch("/page.html"), Stored(c.expected)) << c.size;
        EXPECT_EQ(transfer.LastError(), 0);
        if (c.size > 0)
        {
            EXPECT_EQ(transfer.Facts().type, IMG_UNKNOWN);
        }
        EXPECT_EQ(std::string(transfer.Buffer(), static_cast<std::size_t>(c.expected)),
                  page.substr(0, static_cast<std::size_t>(c.expected)));
        EXPECT_EQ(transfer.Buffer()[c.expected], '\0');
        EXPECT_EQ(counters.bytesReceived.load(), c.expected);
    }
    EXPECT_TRUE(FilesUnder(pictures).empty());
}

// Past the page bound the rest is left unread and the page is cut, not failed; up to it nothing is cut.
TEST_F(TransferTest, CutsAPageAtThePageBound)
{
    TransferSettings session = TestSession();
    session.pageSizeCap = 600'000;
    Prepare(transfer, session);
    struct Case
    {
        std::size_t size;
        std::int64_t expected;
        bool cut;
    };
    for (const Case& c : {Case{599'999, 599'999, false}, Case{600'000, 600'000, false}, Case{3'000'000, 600'000, true}})
    {
        std::string page = "<html>" + std::string(c.size - 6, 'x');
        server.Route("/big.html", TextReply(page));
        EXPECT_EQ(Fetch("/big.html"), Stored(c.expected)) << c.size;
        EXPECT_EQ(transfer.PageCut(), c.cut) << c.size;
        EXPECT_EQ(transfer.LastError(), 0) << c.size;
        EXPECT_EQ(transfer.Buffer()[c.expected], '\0');
    }
    // The next download starts from the small buffer and is whole.
    server.Route("/small.html", TextReply("<html>small</html>"));
    EXPECT_EQ(Fetch("/small.html"), Stored(18));
    EXPECT_FALSE(transfer.PageCut());
}

TEST_F(TransferTest, StoresAPictureUnderItsStoreNameWhole)
{
    struct Case
    {
        std::size_t size;
        BodyFraming framing;
        std::uint32_t analysedSize; // the size the analysis was given
    };
    const Case cases[] = {
        {5'000, BodyFraming::ContentLength, 5'000}, // analysed at its end, from all of it
        {5'000, BodyFraming::Chunked, 5'000},
        {100'000, BodyFraming::ContentLength, 100'000}, // analysed at 8,192 bytes with the announced size
        {100'000, BodyFraming::Chunked, 0},
        {900'000, BodyFraming::ContentLength, 900'000}, // more than the buffer: written in pieces
    };
    unsigned seed = 1;
    for (const Case& c : cases)
    {
        const std::string picture = Jpeg(c.size, 640, 480, seed++);
        CannedReply reply = TextReply(picture, "image/jpeg");
        reply.framing = c.framing;
        server.Route("/pics/photo.jpg", reply);

        EXPECT_EQ(Fetch("/pics/photo.jpg?size=big"), Stored(static_cast<std::int64_t>(c.size)));
        EXPECT_EQ(transfer.LastError(), 0);
        EXPECT_EQ(transfer.Facts().type, IMG_JPEG);
        EXPECT_EQ(transfer.Facts().fileSize, c.analysedSize);
        EXPECT_EQ(transfer.Facts().width, 640u);
        EXPECT_STREQ(transfer.Facts().urlName, "photo.jpg");
        EXPECT_EQ(transfer.Facts().storeName, StoreNameOf(picture, c.analysedSize));
        EXPECT_TRUE(IsStoredNameShape(transfer.Facts().storeName));
        EXPECT_TRUE(ReadFileBytes(StoredPath()) == picture) << c.size;
    }
    EXPECT_EQ(FilesUnder(pictures).size(), std::size(cases));
}

TEST_F(TransferTest, WritesNothingOfAShortPictureBeforeItsEnd)
{
    const std::string picture = Jpeg(5'000);
    CannedReply reply = TextReply(picture, "image/jpeg");
    reply.framing = BodyFraming::Chunked;
    reply.stallAfter = 4'000;
    server.Route("/slow.jpg", reply);
    auto result = std::async(std::launch::async, [&] { return Fetch("/slow.jpg"); });
    ASSERT_TRUE(WaitFor([&] { return counters.bytesReceived.load() == 4'000; }));
    EXPECT_TRUE(FilesUnder(pictures).empty());
    server.ReleaseStalls();
    EXPECT_EQ(result.get(), Stored(5'000));
    EXPECT_EQ(transfer.Facts().fileSize, 5'000u);
    EXPECT_TRUE(ReadFileBytes(StoredPath()) == picture);
}

TEST_F(TransferTest, RefusesAPictureTheProfileRejectsAndLeavesNoFile)
{
    ProfileRecord narrow = AcceptEverything();
    narrow.minWidth = 150;
    transfer.SetTask(TaskWithProfile(narrow));
    for (const std::size_t size : {5'000u, 2'000'000u})
    {
        counters.bytesReceived = 0;
        server.Route("/narrow.jpg", TextReply(Jpeg(size, 120, 400), "image/jpeg"));
        EXPECT_EQ(Fetch("/narrow.jpg"), kRefused) << size;
        EXPECT_EQ(transfer.Facts().width, 120u);
        // Refused from its first bytes: the rest is never read.
        EXPECT_LT(counters.bytesReceived.load(), 600'000);
    }
    EXPECT_TRUE(FilesUnder(pictures).empty());
}

TEST_F(TransferTest, RefusesAPictureWhoseNameIsInUseWhateverItsExtension)
{
    const std::string picture = Jpeg(30'000);
    const std::string storeName = StoreNameOf(picture, 30'000);
    server.Route("/again.jpg", TextReply(picture, "image/jpeg"));
    for (const char* extension : {".jpg", ".gif", ".png"})
    {
        storedNames.names = {storeName.substr(0, 22) + extension};
        EXPECT_EQ(Fetch("/again.jpg"), kDuplicate) << extension;
        EXPECT_EQ(transfer.LastError(), kEngineDuplicatePicture);
    }
    EXPECT_TRUE(FilesUnder(pictures).empty());

    // Another transfer of the same picture in progress is a duplicate too, and its file stays as it was.
    storedNames.names.clear();
    const std::filesystem::path incoming = *IncomingPicturePath(pictures, storeName);
    std::filesystem::create_directories(incoming.parent_path());
    WriteFileBytes(incoming, "arriving");
    EXPECT_EQ(Fetch("/again.jpg"), kDuplicate);
    EXPECT_EQ(transfer.LastError(), kEngineDuplicatePicture);
    EXPECT_EQ(ReadFileBytes(incoming), "arriving");
    std::filesystem::remove(incoming);

    // Another transfer records the picture and moves its file away just after this one first asked.
    storedNames.checks = 0;
    storedNames.recordedMeanwhile = storeName;
    storedNames.recordedAtCheck = 2;
    EXPECT_EQ(Fetch("/again.jpg"), kDuplicate);
    EXPECT_TRUE(FilesUnder(pictures).empty());
    storedNames.recordedMeanwhile.clear();

    // A file under the stored name without a record is no duplicate: the picture is fetched again.
    const std::filesystem::path unrecorded = *StoredNameToPath(pictures, storeName);
    std::filesystem::create_directories(unrecorded.parent_path());
    WriteFileBytes(unrecorded, "left without record");
    EXPECT_EQ(Fetch("/again.jpg"), Stored(30'000));
    EXPECT_TRUE(ReadFileBytes(incoming) == picture);
}

TEST_F(TransferTest, SendsTheHeadersOfAGetOrAPost)
{
    server.Route("/form.cgi", TextReply("<html>done</html>"));
    ASSERT_EQ(Fetch("/form.cgi", {}, "http://127.0.0.1/start.html"), Stored(17));
    std::string url = server.Url("/form.cgi");
    ASSERT_EQ(transfer.Connect(url, {}), 0);
    ASSERT_EQ(transfer.Download({}, "name=a+b&x=1"), Stored(17));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const RecordedRequest& get = requests[0];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.target, "/form.cgi");
    EXPECT_EQ(get.version, "HTTP/1.1");
    EXPECT_EQ(get.Header("Accept"), kAcceptEverything);
    EXPECT_EQ(get.Header("User-Agent"), "Fotorake test agent");
    EXPECT_EQ(get.Header("Referer"), "http://127.0.0.1/start.html");
    EXPECT_EQ(get.HeaderCount("Content-Type"), 0u);
    EXPECT_EQ(get.body, "");
    const RecordedRequest& post = requests[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.Header("Accept"), kAcceptEverything);
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.HeaderCount("Expect"), 0u);
    EXPECT_EQ(post.body, "name=a+b&x=1");
    // The same site: the connection, and the Referer it was made with, are kept.
    EXPECT_EQ(post.Header("Referer"), "http://127.0.0.1/start.html");
    for (const RecordedRequest& request : requests)
    {
        EXPECT_EQ(request.HeaderCount("Authorization"), 0u);
        EXPECT_EQ(request.HeaderCount("Accept-Encoding"), 0u);
    }
}

TEST_F(TransferTest, SendsSpacesAndEightBitTextEncoded)
{
    server.Route("/my%20photo%C3%A9.html", TextReply("ok"));
    EXPECT_EQ(Fetch("/my photo\xC3\xA9.html"), Stored(2));
    EXPECT_EQ(server.Requests().at(0).target, "/my%20photo%C3%A9.html");
}

TEST_F(TransferTest, AcceptsARedirectionWithoutFollowingIt)
{
    server.Route("/old.html", RedirectReply(302, "http://elsewhere.example/new.html"));
    EXPECT_EQ(Fetch("/old.html"), Stored(18));
    EXPECT_EQ(transfer.HttpStatus(), 302);
    EXPECT_EQ(transfer.LastError(), 0);
    EXPECT_EQ(transfer.Response().location, "http://elsewhere.example/new.html");
    EXPECT_EQ(std::string(transfer.Buffer()), "<html>moved</html>");
    EXPECT_EQ(server.Requests().size(), 1u);

    server.Route("/plain.html", TextReply("x"));
    EXPECT_EQ(Fetch("/plain.html"), Stored(1));
    EXPECT_EQ(transfer.Response().location, "");
}

TEST(RetryAfter, OnlyADelayOrADateIsRead)
{
    // Sun, 06 Nov 1994 08:49:37 GMT
    constexpr std::time_t kNow = 784'111'777;
    const std::pair<const char*, std::optional<std::chrono::seconds>> cases[] = {
        {"120", std::chrono::seconds(120)},
        {" 7 ", std::chrono::seconds(7)},
        {"0", std::chrono::seconds(0)},
        {"Sun, 06 Nov 1994 08:50:37 GMT", std::chrono::seconds(60)},
        {"Sun, 06 Nov 1994 08:00:00 GMT", std::chrono::seconds(0)},
        {"-1", std::nullopt},
        {"soon", std::nullopt},
        {"1.5", std::nullopt},
        {"5s", std::nullopt},
        {"18446744073709551617", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [header, wait] : cases)
        EXPECT_EQ(RetryAfterOf(header, kNow), wait) << header;
}

TEST_F(TransferTest, ChecksTheStatusOfAnAnswer)
{
    struct Case
    {
        int status;
        int check;     // CheckStatus
        int lastError; // set by it
    };
    const Case cases[] = {
        {200, 0, 0},     {206, 0, 0},     {301, 0, 0},     {302, 0, 0},     {304, 0, 0},
        {400, 1, 10005}, {401, 1, 10008}, {403, 1, 10008}, {404, 1, 10007}, {407, 1, 10008},
        {449, 1, 10005}, {450, 0, 0},     {499, 0, 0},     {500, 1, 10014}, {503, 1, 10014},
    };
    for (const Case& c : cases)
    {
        CannedReply reply = TextReply("body");
        reply.status = c.status;
        server.Route("/status", reply);
        std::string url = server.Url("/status");
        // A fresh client each time: nothing of the case before colours the figures.
        Transfer client;
        Prepare(client, TestSession());
        ASSERT_EQ(client.Connect(url, {}), 0);
        EXPECT_EQ(client.OpenRequest("GET", "Accept: */*\r\n", {}), c.check == 0) << c.status;
        EXPECT_EQ(client.HttpStatus(), c.status);
        EXPECT_EQ(client.LastError(), c.lastError) << c.status;
        EXPECT_EQ(client.Response().rangesAccepted, c.status == 206);
    }
}

TEST_F(TransferTest, FailsADownloadOnAFailureStatus)
{
    server.Route("/gone.jpg",
                 []
                 {
                     CannedReply reply = TextReply("<html>not here</html>");
                     reply.status = 404;
                     return reply;
                 }());
    EXPECT_EQ(Fetch("/gone.jpg"), kFailed);
    EXPECT_EQ(transfer.HttpStatus(), 404);
    EXPECT_EQ(transfer.LastError(), kEngineCannotConnect);
    EXPECT_TRUE(FilesUnder(pictures).empty());
}

TEST_F(TransferTest, ResumesAPictureFromTheLengthOfItsFile)
{
    struct Case
    {
        bool acceptRanges;
        std::optional<std::string> expectedRange;
    };
    const Case cases[] = {{true, "bytes=40000-"}, {false, std::nullopt}};
    unsigned seed = 7;
    for (const Case& c : cases)
    {
        const std::string picture = Jpeg(100'000, 800, 600, seed++);
        CannedReply reply = TextReply(picture, "image/jpeg");
        reply.acceptRanges = c.acceptRanges;
        reply.cutAfter = 40'000;
        server.Route("/big.jpg", reply);
        EXPECT_EQ(Fetch("/big.jpg"), Stored(40'000));
        EXPECT_EQ(transfer.LastError(), kEngineReadFailed);
        EXPECT_EQ(transfer.Response().contentLength, 100'000u);
        EXPECT_EQ(transfer.Response().rangesAccepted, c.acceptRanges);
        const std::string storeName = transfer.Facts().storeName;
        EXPECT_EQ(ReadFileBytes(StoredPath()), picture.substr(0, 40'000));

        reply.cutAfter.reset();
        server.Route("/big.jpg", reply);
        observer.Clear();
        EXPECT_EQ(transfer.Resume(storeName, {}), Stored(100'000));
        EXPECT_EQ(server.Requests().back().Header("Range"), c.expectedRange);
        EXPECT_TRUE(ReadFileBytes(StoredPath()) == picture);
        EXPECT_EQ(observer.Calls().at(0).text, c.acceptRanges ? "Resume download <" + server.Url("/big.jpg") + ">"
                                                              : "Start download <" + server.Url("/big.jpg") + ">");
    }
}

TEST_F(TransferTest, ResumeStartsAgainWhenTheServerSendsTheWholePicture)
{
    const std::string picture = Jpeg(100'000);
    CannedReply reply = TextReply(picture, "image/jpeg");
    reply.headers.emplace_back("Accept-Ranges", "bytes"); // advertised, yet the range is ignored
    reply.cutAfter = 40'000;
    server.Route("/liar.jpg", reply);
    ASSERT_EQ(Fetch("/liar.jpg"), Stored(40'000));
    const std::string storeName = transfer.Facts().storeName;
    reply.cutAfter.reset();
    server.Route("/liar.jpg", reply);

    EXPECT_EQ(transfer.Resume(storeName, {}), Stored(100'000));
    EXPECT_EQ(server.Requests().back().Header("Range"), "bytes=40000-");
    EXPECT_TRUE(ReadFileBytes(StoredPath()) == picture);
}

TEST_F(TransferTest, ReusesTheConnectionOfOneSiteOnly)
{
    HttpTestServer other;
    server.Route("/a.html", TextReply("a"));
    server.Route("/b.html", TextReply("b"));
    other.Route("/c.html", TextReply("c"));
    std::string a = server.Url("/a.html"), b = server.Url("/b.html"), c = other.Url("/c.html");
    ASSERT_EQ(transfer.Connect(a, "http://first/"), 0);
    ASSERT_EQ(transfer.Download({}, {}), Stored(1));
    ASSERT_EQ(transfer.Connect(b, "http://second/"), 0);
    ASSERT_EQ(transfer.Download({}, {}), Stored(1));
    ASSERT_EQ(transfer.Connect(c, "http://third/"), 0);
    ASSERT_EQ(transfer.Download({}, {}), Stored(1));

    EXPECT_EQ(server.ConnectionCount(), 1u);
    EXPECT_EQ(other.ConnectionCount(), 1u);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    EXPECT_EQ(requests[1].Header("Referer"), "http://first/");
    EXPECT_EQ(other.Requests().at(0).Header("Referer"), "http://third/");
}

TEST_F(TransferTest, AnswersAChallengeWithTheAccountAndSendsAgain)
{
    server.Route("/private.html", BasicAuthHandler("ann", "secret", TextReply("<html>inside</html>")));
    struct Case
    {
        std::string user;
        std::string password;
        std::string path; // with credentials of its own in the URL, or not
        TransferResult expected;
        int status;
    };
    const std::string port = std::to_string(server.Port());
    const Case cases[] = {
        {"ann", "secret", "http://127.0.0.1:" + port + "/private.html", Stored(19), 200},
        {"", "", "http://ann:secret@127.0.0.1:" + port + "/private.html", Stored(19), 200},
        {"ann", "wrong", "http://ann:secret@127.0.0.1:" + port + "/private.html", Stored(19), 200},
        {"ann", "wrong", "http://127.0.0.1:" + port + "/private.html", kFailed, 401},
        {"", "", "http://127.0.0.1:" + port + "/private.html", kFailed, 401},
    };
    for (const Case& c : cases)
    {
        Transfer client;
        Prepare(client);
        TransferTask task = TaskWithProfile(AcceptEverything());
        task.siteUser = c.user;
        task.sitePassword = c.password;
        client.SetTask(task);
        std::string url = c.path;
        ASSERT_EQ(client.Connect(url, {}), 0);
        const std::size_t before = server.Requests().size();
        EXPECT_EQ(client.Download({}, "q=1"), c.expected) << c.path << " " << c.password;
        EXPECT_EQ(client.HttpStatus(), c.status);
        const auto requests = server.Requests();
        // The first request goes without credentials; they answer the challenge.
        EXPECT_EQ(requests.at(before).HeaderCount("Authorization"), 0u);
        if (c.expected.bytes > 0)
        {
            ASSERT_EQ(requests.size(), before + 2);
            EXPECT_EQ(requests.back().Header("Authorization"), "Basic YW5uOnNlY3JldA==");
            EXPECT_EQ(requests.back().body, "q=1");
            EXPECT_EQ(requests.back().Header("Content-Type"), "application/x-www-form-urlencoded");
        }
    }
}

TEST_F(TransferTest, SharesCookiesBetweenTheWorkersOfARun)
{
    CannedReply setter = TextReply("set");
    setter.headers.emplace_back("Set-Cookie", "session=abc123; Path=/");
    server.Route("/login", setter);
    server.Route("/page", TextReply("page"));
    struct Case
    {
        bool shared;
        bool noCookie;
        std::optional<std::string> cookie; // what the second worker sends
    };
    const Case cases[] = {{true, false, "session=abc123"}, {false, false, std::nullopt}, {true, true, std::nullopt}};
    for (const Case& c : cases)
    {
        CurlCookieShare share;
        Transfer first, second;
        for (Transfer* client : {&first, &second})
        {
            TransferSettings session;
            session.cookies = c.shared ? &share : nullptr;
            session.noCookie = c.noCookie;
            Prepare(*client, session);
        }
        std::string login = server.Url("/login"), page = server.Url("/page");
        ASSERT_EQ(first.Connect(login, {}), 0);
        ASSERT_EQ(first.Download({}, {}), Stored(3));
        ASSERT_EQ(second.Connect(page, {}), 0);
        ASSERT_EQ(second.Download({}, {}), Stored(4));
        EXPECT_EQ(server.Requests().back().Header("Cookie"), c.cookie);
        // A worker keeps its own cookies unless cookies are off.
        ASSERT_EQ(first.Connect(page, {}), 0);
        ASSERT_EQ(first.Download({}, {}), Stored(4));
        EXPECT_EQ(server.Requests().back().Header("Cookie").has_value(), !c.noCookie);
    }
}

TEST_F(TransferTest, StopEndsAStalledTransferAtOnceAndEverythingAfter)
{
    CannedReply reply = TextReply(Jpeg(100'000), "image/jpeg");
    reply.stallAfter = 20'000;
    server.Route("/stalled.jpg", reply);
    auto result = std::async(std::launch::async, [&] { return Fetch("/stalled.jpg"); });
    ASSERT_TRUE(WaitFor([&] { return counters.bytesReceived.load() == 20'000; }));
    EXPECT_TRUE(HasEstablishedConnectionOn(server.Port()));

    const auto stopped = std::chrono::steady_clock::now();
    transfer.RequestStop();
    ASSERT_EQ(result.wait_for(2s), std::future_status::ready);
    const auto latency =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - stopped);
    RecordProperty("stop_latency_us", static_cast<int>(latency.count()));
    EXPECT_LT(latency, 1s);

    EXPECT_EQ(result.get(), Stored(20'000));
    EXPECT_EQ(transfer.LastError(), kEngineCannotConnect);
    // The connection was closed: the server's end no longer counts as established.
    EXPECT_TRUE(WaitFor([&] { return !HasEstablishedConnectionOn(server.Port()); }, 2s));
    std::string url = server.Url("/other.html");
    EXPECT_EQ(transfer.Connect(url, {}), kEngineCannotConnect);
    EXPECT_EQ(transfer.Download({}, {}), kFailed);
}

TEST_F(TransferTest, GivesUpOnAServerThatStopsSending)
{
    Transfer client;
    TransferSettings session;
    session.timeout = 300;
    Prepare(client, session);
    CannedReply reply = TextReply(std::string(50'000, 'x'));
    reply.stallAfter = 1'000;
    server.Route("/stalled.html", reply);
    std::string url = server.Url("/stalled.html");
    ASSERT_EQ(client.Connect(url, {}), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Download({}, {}), Stored(1'000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
    EXPECT_EQ(client.LastError(), kEngineCannotConnect);
}

TEST_F(TransferTest, RefusesWhatCannotBeFetched)
{
    struct Case
    {
        std::string url;
        int result;
    };
    const Case cases[] = {
        {"ftp://127.0.0.1/file.jpg", kEngineBadScheme},
        {"http://" + std::string(300, 'h') + "/", kEngineUrlTooLong},
        {"", 0},
    };
    for (const Case& c : cases)
    {
        std::string url = c.url;
        EXPECT_EQ(transfer.Connect(url, {}), c.result) << c.url;
    }
    EXPECT_EQ(transfer.Download({}, {}), kFailed);
    EXPECT_EQ(transfer.LastError(), kEngineCannotConnect);

    // Nobody listens on a stopped server's port.
    HttpTestServer closed;
    closed.Stop();
    std::string url = closed.Url("/x.html");
    ASSERT_EQ(transfer.Connect(url, {}), 0);
    EXPECT_EQ(transfer.Download({}, {}), kFailed);
    EXPECT_EQ(transfer.LastError(), kEngineCannotConnect);
    EXPECT_EQ(transfer.HttpStatus(), 0);
}

TEST_F(TransferTest, FetchesOnlyFromHttpsServersWhoseCertificateVerifies)
{
    const TestCertificates certificates = MakeTestCertificates(folder.Path());
    HttpTestServer selfSigned(certificates.selfSignedCertificate, certificates.selfSignedKey);
    HttpTestServer trusted(certificates.certificate, certificates.key);
    selfSigned.Route("/page.html", TextReply("secure"));
    trusted.Route("/page.html", TextReply("secure"));
    struct Case
    {
        HttpTestServer* server;
        bool trustAuthority;
        TransferResult expected;
    };
    const Case cases[] = {{&selfSigned, true, kFailed}, {&trusted, false, kFailed}, {&trusted, true, Stored(6)}};
    for (const Case& c : cases)
    {
        Transfer client;
        TransferSettings session;
        if (c.trustAuthority)
            session.trustedAuthorityFile = certificates.authority;
        Prepare(client, session);
        std::string url = c.server->Url("/page.html");
        ASSERT_EQ(url.rfind("https://", 0), 0u);
        ASSERT_EQ(client.Connect(url, {}), 0);
        EXPECT_EQ(client.Download({}, {}), c.expected);
        EXPECT_EQ(client.LastError(), c.expected == kFailed ? kEngineCannotConnect : 0);
    }
    EXPECT_TRUE(selfSigned.Requests().empty());
    EXPECT_EQ(trusted.Requests().size(), 1u);
}

TEST_F(TransferTest, GoesThroughAProxyWithItsCredentials)
{
    if (TinyproxyProcess::Program().empty())
        GTEST_SKIP() << "tinyproxy is not installed";
    TinyproxyProcess proxy(folder.Path(), "proxyuser", "proxypass");
    server.Route("/via-proxy.html", TextReply("<html>proxied</html>"));
    struct Case
    {
        std::string user;
        std::string password;
        TransferResult expected;
        std::vector<int> statuses; // tinyproxy answers wrong credentials with 401
    };
    const Case cases[] = {{"proxyuser", "proxypass", Stored(20), {200}},
                          {"proxyuser", "wrong", kFailed, {401, 407}},
                          {"", "", kFailed, {407}}};
    for (const Case& c : cases)
    {
        SystemOptions options;
        options.useProxy = 1;
        options.proxyAddress = "127.0.0.1";
        options.proxyPort = static_cast<std::uint32_t>(proxy.Port());
        options.proxyUser = c.user;
        options.proxyPassword = c.password;
        options.agent = "Proxy agent";
        Transfer client;
        TransferSettings session;
        session.ApplySysOptions(options);
        EXPECT_EQ(session.accessType, AccessType::Proxy);
        EXPECT_EQ(session.proxyAddress, "127.0.0.1:" + std::to_string(proxy.Port()));
        Prepare(client, session);
        std::string url = server.Url("/via-proxy.html");
        ASSERT_EQ(client.Connect(url, {}), 0);
        const std::size_t before = server.Requests().size();
        EXPECT_EQ(client.Download({}, {}), c.expected);
        EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), client.HttpStatus()), c.statuses.end())
            << client.HttpStatus();
        ASSERT_EQ(server.Requests().size(), before + (c.expected.bytes > 0 ? 1 : 0));
        if (c.expected.bytes > 0)
        {
            EXPECT_EQ(server.Requests().back().Header("User-Agent"), "Proxy agent");
            EXPECT_EQ(server.Requests().back().HeaderCount("Proxy-Authorization"), 0u);
        }
    }
}

TEST_F(TransferTest, ReportsItsProgressAsStatusTexts)
{
    struct Case
    {
        BodyFraming framing;
        std::optional<int> percent; // of "Downloading" at the end
    };
    for (const Case& c : {Case{BodyFraming::ContentLength, 100}, Case{BodyFraming::Chunked, std::nullopt}})
    {
        CannedReply reply = TextReply(std::string(30'000, 'p'));
        reply.framing = c.framing;
        server.Route("/progress.html", reply);
        observer.Clear();
        TransferSettings numbered = TestSession();
        numbered.statusItem = 3;
        Prepare(transfer, numbered);
        ASSERT_EQ(Fetch("/progress.html"), Stored(30'000));
        const std::string url = server.Url("/progress.html");
        const auto calls = observer.Calls();
        ASSERT_GE(calls.size(), 5u);
        EXPECT_EQ(calls[0].text, "Analysing " + url);
        EXPECT_EQ(calls[1].text, "Connect to " + url);
        EXPECT_EQ(calls[2].text, "Start download <" + url + ">");
        EXPECT_EQ(calls[2].percent, 0);
        const std::string received = c.percent ? "(29.3 of 29.3 KB)" : "(29.3 KB)";
        EXPECT_EQ(calls.back().text, "Downloading <" + url + "> " + received);
        EXPECT_EQ(calls.back().percent, c.percent);
        // Only the worker says when its connection waits: a fetched page is still to be read.
        for (const auto& call : calls)
            EXPECT_NE(call.text, "Waiting...");
        for (int connection : observer.Connections())
            EXPECT_EQ(connection, 3);
    }
}

TEST_F(TransferTest, FetchesAScriptIntoMemoryWithoutTouchingThePage)
{
    server.Route("/page.html", TextReply("<html>page</html>"));
    server.Route("/script.js", TextReply(std::string(300'000, 's'), "application/javascript"));
    ASSERT_EQ(Fetch("/page.html"), Stored(17));
    std::vector<char> script(Transfer::kBufferSize);
    std::string url = server.Url("/script.js");
    ASSERT_EQ(transfer.Connect(url, {}), 0);
    EXPECT_EQ(transfer.FetchToMemory(script, {}), 262'143);
    EXPECT_EQ(script[262'142], 's');
    EXPECT_EQ(script[262'143], '\0');
    EXPECT_STREQ(transfer.Buffer(), "<html>page</html>");
    EXPECT_TRUE(FilesUnder(pictures).empty());
}

TEST_F(TransferTest, FetchesIntoMemoryAsMuchAsTheGivenBufferHolds)
{
    // Style sheets are read up to 1 MiB, past the page buffer's size.
    server.Route("/big.css", TextReply(std::string(1'100'000, 'c'), "text/css"));
    std::vector<char> sheet((std::size_t{1} << 20) + 1);
    std::string url = server.Url("/big.css");
    ASSERT_EQ(transfer.Connect(url, {}), 0);
    EXPECT_EQ(transfer.FetchToMemory(sheet, {}), 1 << 20);
    EXPECT_EQ(sheet[(1 << 20) - 1], 'c');
    EXPECT_EQ(sheet[1 << 20], '\0');
}

TEST_F(TransferTest, RemovesAPictureWhoseWritingFailed)
{
    server.Route("/huge.jpg", TextReply(Jpeg(400'000), "image/jpeg"));
    // Files may not grow beyond 100,000 bytes here: the write fails as on a full disk.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 100'000;
    setrlimit(RLIMIT_FSIZE, &limited);
    const TransferResult result = Fetch("/huge.jpg");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, kFailed);
    EXPECT_EQ(transfer.LastError(), kEngineWriteFailed);
    EXPECT_TRUE(FilesUnder(pictures).empty());
}
} // namespace

// As a browser's, the Accept names the formats taken, so that a server that negotiates sends one of them;
// a kind the profile leaves out, or every one of today's with the classic option, is refused outright.
TEST_F(TransferTest, AcceptNamesThePictureFormatsTaken)
{
    struct Case
    {
        const char* name;
        void (*adjust)(ProfileRecord&);
        bool classicOnly;
        std::string_view accept;
    };
    const Case cases[] = {
        {"every kind but SVG", [](ProfileRecord&) {}, false, kAcceptEverything},
        {"SVG, no WebP, no PNG",
         [](ProfileRecord& p)
         {
             p.getSvg = 1;
             p.skipWebp = 1;
             p.getPng = 0;
         },
         false, "text/html,application/xhtml+xml,image/avif,image/svg+xml,image/webp;q=0,image/*;q=0.8,*/*;q=0.5"},
        {"classic formats only", [](ProfileRecord& p) { p.getSvg = 1; }, true,
         "text/html,application/xhtml+xml,image/avif;q=0,image/webp;q=0,image/svg+xml;q=0,image/*;q=0.8,*/*;q=0.5"},
    };
    unsigned seed = 0;
    for (const Case& c : cases)
    {
        // A picture of its own each time: the same one again would be refused as a duplicate.
        server.Route("/a.jpg", TextReply(Jpeg(20'000, 640, 480, ++seed), "image/jpeg"));
        TransferSettings session = TestSession();
        session.classicFormats = c.classicOnly;
        Transfer client;
        Prepare(client, session);
        ProfileRecord profile = AcceptEverything();
        c.adjust(profile);
        client.SetTask(TaskWithProfile(profile));
        std::string url = server.Url("/a.jpg");
        ASSERT_EQ(client.Connect(url, {}), 0);
        ASSERT_EQ(client.Download({}, {}).end, TransferEnd::Stored) << c.name;
        EXPECT_EQ(server.Requests().back().Header("Accept"), c.accept) << c.name;
    }
}

// An answer whose first bytes show no picture is a page only when it is HTML, by its type or its first
// bytes; an image/* answer of a kind not known here is never analysed as a page, and neither is anything
// else. Either is cut short after the bytes that decided it.
TEST_F(TransferTest, OnlyAnHtmlAnswerIsAPage)
{
    struct Case
    {
        const char* name;
        std::string contentType;
        std::string body;
        TransferEnd end;
    };
    const std::string longText(100'000, 'x');
    const Case cases[] = {
        {"HTML by type", "text/html; charset=utf-8", "hello", TransferEnd::Stored},
        {"XHTML by type", "application/xhtml+xml", "<x/>", TransferEnd::Stored},
        {"no type, a doctype", "", "\n <!DOCTYPE html><p>x", TransferEnd::Stored},
        {"plain text that opens with an anchor", "text/plain", "<a href=\"x.html\">x</a>", TransferEnd::Stored},
        {"octet stream that opens with a comment", "application/octet-stream", "<!-- a -->", TransferEnd::Stored},
        {"XML declaration, then html", "application/xml", "<?xml version=\"1.0\"?>\n<html>", TransferEnd::Stored},
        {"text with a body tag further on", "", "Welcome!\n<BODY>", TransferEnd::Stored},
        {"an icon", "image/x-icon", std::string("\0\0\1\0", 4) + longText, TransferEnd::NotWanted},
        {"an image type over HTML", "image/png", "<html><a href=\"x.html\">", TransferEnd::NotWanted},
        {"a PDF", "application/pdf", "%PDF-1.4" + longText, TransferEnd::NotWanted},
        {"plain text", "text/plain", "just words, no <bold> tags", TransferEnd::NotWanted},
        {"no type and no HTML", "", longText, TransferEnd::NotWanted},
    };
    for (const Case& c : cases)
    {
        CannedReply reply = TextReply(c.body, c.contentType);
        if (c.contentType.empty())
            reply.headers.clear();
        server.Route("/thing", reply);
        counters.bytesReceived = 0;
        const TransferResult result = Fetch("/thing");
        EXPECT_EQ(result.end, c.end) << c.name;
        EXPECT_EQ(transfer.Facts().type, IMG_UNKNOWN) << c.name;
        if (c.body.size() > longText.size())
        {
            EXPECT_LT(counters.bytesReceived.load(), 90'000) << c.name << ": not read on once decided";
        }
    }
    EXPECT_TRUE(FilesUnder(pictures).empty());
}
