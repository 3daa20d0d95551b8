/*
 * Runs the download worker through RunFixture against canned HTTP replies, one scenario per test:
 * recording a picture, resuming a body cut off by range requests, size and time limits, retries,
 * redirections, profile filters and a database refusal. Each test routes replies on `server`, sets
 * options or profile fields on `run`, calls run.Crawl on start addresses, then checks the
 * observer's records and announcements, the stored files, the log rows and the counters.
 * Parameterised suites repeat a scenario over cut points, limits and retry counts, and their
 * PrintTo functions give each case its name in test output.
 */
#include <algorithm>
#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "engine/transfer.h"
#include "platform/text_field.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

// A picture reply with PNG as the default Content-Type; other kinds pass theirs.
CannedReply Picture(const std::string& bytes, std::string type = "image/png")
{
    return TextReply(bytes, std::move(type));
}

// Each link text is "link to " and the target, which the first test expects back as the picture's
// notes.
std::string PageLinking(std::initializer_list<std::string> targets)
{
    std::string page = "<html><body>";
    for (const std::string& target : targets)
        page += "<a href=\"" + target + "\">link to " + target + "</a>\n";
    return page + "</body></html>";
}

// Counts every request for the path, so retries and range requests each add one.
std::size_t RequestsFor(const HttpTestServer& server, const std::string& path)
{
    std::size_t count = 0;
    for (const RecordedRequest& request : server.Requests())
        count += request.Path() == path ? 1 : 0;
    return count;
}

class DownloadWorkerTest : public RunFixture
{
};

// One linked PNG must come back as one record with its size, dimensions, type, names and
// thumbnail, and with no log row.
TEST_F(DownloadWorkerTest, RecordsPictureWithItsFactsAndThumbnail)
{
    const TestPicture png = MakePng(120, 80, 2, 8);
    server.Route("/gallery/", TextReply(PageLinking({"shot.png"})));
    server.Route("/gallery/shot.png", Picture(png.bytes));

    EXPECT_EQ(run.Crawl({server.Url("/gallery/")}), RunEnd::Completed);

    const auto pictures = run.observer.Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    const PictureFileRecord& record = pictures.front();
    // The first task of the run, as numbered in the records.
    EXPECT_EQ(record.taskId, 1);
    // The notes come from the anchor text PageLinking wrote.
    EXPECT_EQ(FieldText(record.notes), "link to shot.png");
    EXPECT_EQ(FieldText(record.fileName), "shot.png");
    EXPECT_EQ(FieldText(record.referrer), server.Url("/gallery/"));
    EXPECT_EQ(record.width, 120);
    EXPECT_EQ(record.height, 80);
    EXPECT_EQ(record.size, static_cast<std::int32_t>(png.bytes.size()));
    EXPECT_EQ(record.type, 9);
    EXPECT_EQ(run.observer.ThumbnailCount(), 1);
    EXPECT_EQ(run.StoredFiles(), std::vector<std::string>{std::string(FieldText(record.savedName))});
    // These observer counts check the order: recorded, then stored name, then announced to the
    // front end.
    EXPECT_EQ(run.observer.StoredBeforeRecord(), 0) << "a picture takes its stored name only once recorded";
    EXPECT_EQ(run.observer.Announced(), 1) << "the front end hears of the recorded picture";
    EXPECT_EQ(run.observer.AnnouncedUnrecorded(), 0) << "and only once it is recorded";
    const RunFigures figures = run.counters.Figures();
    EXPECT_EQ(figures.pagesDownloaded, 1);
    EXPECT_EQ(figures.picturesDownloaded, 1);
    EXPECT_EQ(figures.activeConnections, 0);
    EXPECT_EQ(run.LogRows(), std::vector<std::string>{});
}

// The first answer breaks after 30000 bytes; the worker must ask for the rest with a Range request
// and join both parts into one file.
TEST_F(DownloadWorkerTest, CutOffPictureIsCompletedByRangeRequestAndRecordedOnce)
{
    const TestPicture bmp = MakeBmp(200, 133);
    // Makes sure the cut at 30000 falls well inside the body.
    ASSERT_GT(bmp.bytes.size(), 79'000u);
    server.Route("/p/", TextReply(PageLinking({"big.bmp"})));
    // The reply is cut only when no Range header was sent, so the range request gets the remainder
    // and the run ends.
    server.Route("/p/big.bmp",
                 [&](const RecordedRequest& request)
                 {
                     CannedReply reply = Picture(bmp.bytes, "image/bmp");
                     reply.acceptRanges = true;
                     if (!request.Header("Range"))
                         reply.cutAfter = 30'000;
                     return reply;
                 });

    EXPECT_EQ(run.Crawl({server.Url("/p/")}), RunEnd::Completed);

    std::vector<RecordedRequest> fetches;
    for (const RecordedRequest& request : server.Requests())
    {
        if (request.Path() == "/p/big.bmp")
            fetches.push_back(request);
    }
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_FALSE(fetches[0].Header("Range"));
    // The range starts at the first byte not yet received: bytes 0 to 29999 came first.
    EXPECT_EQ(fetches[1].Header("Range"), "bytes=30000-");
    const auto pictures = run.observer.Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].size, static_cast<std::int32_t>(bmp.bytes.size()));
    const auto stored = run.StoredFiles();
    ASSERT_EQ(stored.size(), 1u);
    // Stored names are read here as a one-character folder, one separator character and then the
    // file name.
    EXPECT_EQ(ReadFileBytes(run.pictureFolder / stored[0].substr(0, 1) / stored[0].substr(2)), bmp.bytes);
    EXPECT_EQ(run.counters.Figures().picturesDownloaded, 1);
    EXPECT_EQ(run.LogRows(), std::vector<std::string>{});
}

// A named cut point for the parameterised test below.
struct CutCase
{
    const char* name;
    std::size_t cutAfter;
};

// Gives the case's name to gtest's output in place of its raw bytes.
void PrintTo(const CutCase& cut, std::ostream* out)
{
    *out << cut.name;
}

// Runs the range-resume check at each CutCase.
class CutBodyTest : public DownloadWorkerTest, public ::testing::WithParamInterface<CutCase>
{
};

// However early the first answer breaks off, the picture is never taken as complete before all of it
// is here: the rest comes by a range request and it is recorded once.
TEST_P(CutBodyTest, BodyShortOfItsLengthIsResumedByRangeNotRecordedAsComplete)
{
    // The same picture and route as the test above, with the cut point taken from the parameter.
    const TestPicture bmp = MakeBmp(200, 133);
    server.Route("/p/", TextReply(PageLinking({"big.bmp"})));
    server.Route("/p/big.bmp",
                 [&](const RecordedRequest& request)
                 {
                     CannedReply reply = Picture(bmp.bytes, "image/bmp");
                     reply.acceptRanges = true;
                     if (!request.Header("Range"))
                         reply.cutAfter = GetParam().cutAfter;
                     return reply;
                 });

    EXPECT_EQ(run.Crawl({server.Url("/p/")}), RunEnd::Completed);

    const auto pictures = run.observer.Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].size, static_cast<std::int32_t>(bmp.bytes.size()));
    const auto stored = run.StoredFiles();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(ReadFileBytes(run.pictureFolder / stored[0].substr(0, 1) / stored[0].substr(2)), bmp.bytes);
    EXPECT_EQ(RequestsFor(server, "/p/big.bmp"), 2u);
    EXPECT_EQ(run.LogRows(), std::vector<std::string>{});
}

// Cuts at 30000 and at 5000 bytes; both must end in one complete file after two requests.
INSTANTIATE_TEST_SUITE_P(DownloadWorker, CutBodyTest,
                         ::testing::Values(CutCase{"CutAfterTheTypedBytes", 30'000},
                                           CutCase{"CutBeforeTheTypedBytes", 5'000}));

// The header claims 10,737,418,240 bytes, far more than the 32-bit record size can hold, while the
// body is one small BMP.
TEST_F(DownloadWorkerTest, PictureShortOfTheTenGigabytesItClaimsIsNeverRecorded)
{
    CannedReply liar = Picture(MakeBmp(200, 133).bytes, "image/bmp");
    liar.announcedLength = 10'737'418'240ULL;
    server.Route("/liar.bmp", liar);
    // Two attempts are allowed and both are spent, since each body falls short of its claimed
    // length.
    run.options.retry = 2;

    EXPECT_EQ(run.Crawl({server.Url("/liar.bmp")}), RunEnd::Completed);

    // Both attempts are used, then the picture is logged once and counted as an error, with
    // nothing stored.
    EXPECT_EQ(RequestsFor(server, "/liar.bmp"), 2u);
    EXPECT_TRUE(run.observer.Pictures().empty());
    EXPECT_TRUE(run.StoredFiles().empty());
    EXPECT_EQ(run.LogRows().size(), 1u);
    EXPECT_EQ(run.counters.Figures().pictureErrors, 1);
}

// One byte a second must not keep a transfer alive: with a 3 s timeout the failure must come
// within 5 s.
TEST_F(DownloadWorkerTest, DrippingPictureFailsAsATimeoutWithinItsTimeout)
{
    CannedReply drip = Picture(MakeBmp(100, 100).bytes, "image/bmp");
    // A 100x100 BMP at one byte a second would take hours.
    drip.pieceSize = 1;
    drip.pieceDelay = 1000ms;
    server.Route("/drip.bmp", drip);
    run.options.timeout = 3;
    run.options.retry = 1;

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run.Crawl({server.Url("/drip.bmp")}), RunEnd::Completed);
    // Two seconds beyond the timeout allow for starting and ending the run.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(run.options.timeout + 2));

    const auto rows = run.LogRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("\"Can't connect to the server\""), std::string::npos);
    EXPECT_EQ(run.counters.Figures().pictureErrors, 1);
    EXPECT_TRUE(run.StoredFiles().empty());
}

// A limit case: profileMaximum applies when non-zero, otherwise cap does.
struct EndlessCase
{
    const char* name;
    std::uint32_t profileMaximum; // 0: none
    std::int64_t cap;
};

void PrintTo(const EndlessCase& endless, std::ostream* out)
{
    *out << endless.name;
}

// Runs the endless-body check at each EndlessCase.
class EndlessPictureTest : public DownloadWorkerTest, public ::testing::WithParamInterface<EndlessCase>
{
};

// An endless picture is read up to the profile's maximum size, or the cap when there is none; the part
// that was stored is deleted and the failure logged.
TEST_P(EndlessPictureTest, StopsAtTheLimitLeavingNoFileAndLogsIt)
{
    CannedReply endless = Picture(MakeBmp(64, 64).bytes, "image/bmp");
    endless.framing = BodyFraming::Chunked;
    endless.endless = true;
    server.Route("/endless.bmp", endless);
    run.tasks[0].profile.maxSize = GetParam().profileMaximum;
    run.pictureSizeCap = GetParam().cap;
    run.options.retry = 3;

    EXPECT_EQ(run.Crawl({server.Url("/endless.bmp")}), RunEnd::Completed);

    // ProfileMaximum gives 300000, SizeCap gives 700000, matching the rule in the test's comment.
    const std::int64_t limit = GetParam().profileMaximum != 0 ? GetParam().profileMaximum : GetParam().cap;
    // Three retries are allowed, yet only one request is made, so going over the limit is not
    // retried.
    EXPECT_EQ(RequestsFor(server, "/endless.bmp"), 1u);
    // Reading may pass the limit only by less than one read buffer.
    EXPECT_LT(run.monitor.BytesTotal(), limit + static_cast<std::int64_t>(Transfer::kBufferSize));
    EXPECT_TRUE(run.StoredFiles().empty());
    EXPECT_TRUE(run.observer.Pictures().empty());
    const auto rows = run.LogRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("\"Get data error\""), std::string::npos);
    EXPECT_EQ(run.counters.Figures().pictureErrors, 1);
}

INSTANTIATE_TEST_SUITE_P(DownloadWorker, EndlessPictureTest,
                         ::testing::Values(EndlessCase{"ProfileMaximum", 300'000, 5'000'000},
                                           EndlessCase{"SizeCap", 0, 700'000}));

// A retry setting and the number of requests it must cause.
struct RetryCase
{
    int retry;
    std::size_t attempts;
};

// Names the case by its retry value, e.g. "RETRY 3".
void PrintTo(const RetryCase& retry, std::ostream* out)
{
    *out << "RETRY " << retry.retry;
}

class RetryTest : public DownloadWorkerTest, public ::testing::WithParamInterface<RetryCase>
{
};

// A picture that always breaks off is attempted RETRY times (at least once), then logged once, and
// leaves no part of itself in the folder.
TEST_P(RetryTest, BrokenPictureIsAttemptedRetryTimesThenLoggedOnce)
{
    const TestPicture bmp = MakeBmp(100, 100);
    server.Route("/r/", TextReply(PageLinking({"broken.bmp"})));
    CannedReply broken = Picture(bmp.bytes, "image/bmp");
    broken.cutAfter = 10'000;
    server.Route("/r/broken.bmp", broken);
    run.options.retry = GetParam().retry;

    EXPECT_EQ(run.Crawl({server.Url("/r/")}), RunEnd::Completed);

    // The body is always cut at 10000 bytes and no ranges are offered, so each attempt fails and
    // the count of requests equals the attempts.
    EXPECT_EQ(RequestsFor(server, "/r/broken.bmp"), GetParam().attempts);
    EXPECT_EQ(run.LogRows().size(), 1u);
    EXPECT_EQ(run.counters.Figures().pictureErrors, 1);
    EXPECT_TRUE(run.observer.Pictures().empty());
    EXPECT_TRUE(run.StoredFiles().empty());
}

// Retry 0 and 1 both give one attempt, and 3 gives three.
INSTANTIATE_TEST_SUITE_P(DownloadWorker, RetryTest,
                         ::testing::Values(RetryCase{0, 1}, RetryCase{1, 1}, RetryCase{3, 3}));

// A 404 is a failed request, not a broken transfer: even with three retries each address is asked
// once.
TEST_F(DownloadWorkerTest, FailedRequestIsLoggedAtOnceWithoutRetry)
{
    server.Route("/", TextReply(PageLinking({"missing.html", "gone.jpg"})));
    CannedReply missing = TextReply("no");
    missing.status = 404;
    server.Route("/missing.html", missing);
    run.options.retry = 3;

    EXPECT_EQ(run.Crawl({server.Url("/")}), RunEnd::Completed);

    // gone.jpg has no route, and the log row below shows it answered 404 as well.
    EXPECT_EQ(RequestsFor(server, "/missing.html"), 1u);
    EXPECT_EQ(RequestsFor(server, "/gone.jpg"), 1u);
    const auto rows = run.LogRows();
    ASSERT_EQ(rows.size(), 2u);
    const std::string page = server.Url("/");
    EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                           [&](const std::string& row)
                           {
                               return row.starts_with("\"" + server.Url("/gone.jpg") + "\",\"JPG\",") &&
                                      row.ends_with("\"404:Object not found\",\"1\",\"" + page + "\"");
                           }),
              rows.end());
    // One page and one picture failed, each counted under its own kind.
    EXPECT_EQ(run.counters.Figures().pageErrors, 1);
    EXPECT_EQ(run.counters.Figures().pictureErrors, 1);
}

// A start address with nothing listening still ends the run as completed, with one log row and the
// usual completion message.
TEST_F(DownloadWorkerTest, UnreachableStartAddressEndsAsCompletedRunAfterItsFailureIsLogged)
{
    // The address is taken before the server stops, so it points at a port with nothing behind it.
    const std::string url = server.Url("/start.html");
    server.Stop();
    run.options.retry = 3;

    EXPECT_EQ(run.Crawl({url}), RunEnd::Completed);

    const auto rows = run.LogRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].starts_with("\"" + url + "\",\"HTML\","));
    // The start address has level 0 and no referring page, hence the empty last column.
    EXPECT_TRUE(rows[0].ends_with("\"Can't connect to the server\",\"0\",\"\""));
    EXPECT_EQ(run.counters.Figures().pageErrors, 1);
    EXPECT_EQ(run.prompter.messages, std::vector<std::string>{"Download Completed."});
}

// A relative Location resolves against the redirecting address, and the target is followed as a
// link one level down.
TEST_F(DownloadWorkerTest, RelativeRedirectionBecomesLinkOfNextLevelFromTheRedirectingUrl)
{
    const TestPicture png = MakePng(30, 30, 2, 8);
    server.Route("/a/", TextReply(PageLinking({"old.png", "lost.png", "missing.html"})));
    // "img/new.png" from /a/old.png resolves to /a/img/new.png.
    server.Route("/a/old.png", RedirectReply(302, "img/new.png"));
    server.Route("/a/img/new.png", Picture(png.bytes));
    server.Route("/a/lost.png", RedirectReply(301, "/nowhere.png"));
    // One connection, so that failures follow redirections on the same transfer.
    run.connections = 1;

    EXPECT_EQ(run.Crawl({server.Url("/a/")}), RunEnd::Completed);

    const auto pictures = run.observer.Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    // The picture's referrer is the address that redirected, not the page that linked it.
    EXPECT_EQ(FieldText(pictures[0].referrer), server.Url("/a/old.png"));
    EXPECT_EQ(FieldText(pictures[0].fileName), "new.png");
    // The redirections themselves are never logged; the lost target is, as a link of level 2, and a
    // failure after a redirection is logged under its own address.
    std::vector<std::string> rows = run.LogRows();
    // After sorting, "/a/missing.html" comes before "/nowhere.png" because 'a' sorts before 'n'.
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].starts_with("\"" + server.Url("/a/missing.html") + "\","));
    EXPECT_TRUE(rows[0].ends_with("\"1\",\"" + server.Url("/a/") + "\""));
    EXPECT_TRUE(rows[1].starts_with("\"" + server.Url("/nowhere.png") + "\","));
    EXPECT_TRUE(rows[1].ends_with("\"2\",\"" + server.Url("/a/lost.png") + "\""));
}

// A page with no Content-Length, ended by closing the connection, must still be read to its end
// and its link followed.
TEST_F(DownloadWorkerTest, PageWithoutAnnouncedLengthIsAnalysed)
{
    CannedReply page = TextReply(PageLinking({"/x.png"}));
    // Close-delimited framing leaves the end of the body to the closed connection.
    page.framing = BodyFraming::CloseDelimited;
    server.Route("/", page);
    server.Route("/x.png", Picture(MakePng(10, 10, 2, 8).bytes));

    EXPECT_EQ(run.Crawl({server.Url("/")}), RunEnd::Completed);
    EXPECT_EQ(run.observer.Pictures().size(), 1u);
}

TEST_F(DownloadWorkerTest, ProfileFilterDuplicatesAndPicturesWithoutThumbnail)
{
    run.tasks[0].profile.onlyAnimatedGif = 1;
    run.tasks[0].profile.getTif = 1;
    const TestPicture png = MakePng(40, 40, 2, 8);
    server.Route("/", TextReply(PageLinking({"still.gif", "one.png", "copy.png", "scan.tif", "claims.png"})));
    server.Route("/still.gif", Picture(MakeGif(20, 20).bytes, "image/gif"));
    server.Route("/one.png", Picture(png.bytes));
    server.Route("/copy.png", Picture(png.bytes));
    server.Route("/scan.tif", Picture(MakeTiff(16, 16).bytes, "image/tiff"));
    // A header that promises a picture the decoder cannot make: no thumbnail, still recorded.
    server.Route("/claims.png", Picture(MakePngClaiming(64, 64)));

    EXPECT_EQ(run.Crawl({server.Url("/")}), RunEnd::Completed);

    const RunFigures figures = run.counters.Figures();
    // Only still.gif fails onlyAnimatedGif; one.png, scan.tif and claims.png are downloaded.
    EXPECT_EQ(figures.picturesFiltered, 1);
    EXPECT_EQ(figures.duplicatePictures, 1);
    EXPECT_EQ(figures.picturesDownloaded, 3);
    const auto pictures = run.observer.Pictures();
    ASSERT_EQ(pictures.size(), 3u);
    std::map<std::string, int> typeByFile;
    for (const auto& record : pictures)
        typeByFile[std::string(FieldText(record.fileName))] = record.type;
    // TIFF is taken with getTif but recorded with type 0.
    EXPECT_EQ(typeByFile["scan.tif"], 0);
    EXPECT_EQ(typeByFile["claims.png"], 9);
    // Thumbnails for one.png and scan.tif only; claims.png's decoder fails, yet it is still
    // recorded and stored.
    EXPECT_EQ(run.observer.ThumbnailCount(), 2);
    EXPECT_EQ(run.StoredFiles().size(), 3u);
    EXPECT_EQ(run.LogRows(), std::vector<std::string>{});
}

// If the observer refuses the record, the stored file is removed, the failure is logged, and
// nothing is announced.
TEST_F(DownloadWorkerTest, PictureTheDatabaseCannotEnterLeavesNoFileAndIsLogged)
{
    server.Route("/", TextReply(PageLinking({"a.png"})));
    server.Route("/a.png", Picture(MakePng(12, 12, 2, 8).bytes));
    // The observer turns down every picture the run tries to record.
    run.observer.acceptPictures = false;

    EXPECT_EQ(run.Crawl({server.Url("/")}), RunEnd::Completed);

    EXPECT_TRUE(run.StoredFiles().empty());
    const auto rows = run.LogRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("\"Can't write local file\""), std::string::npos);
    EXPECT_EQ(run.counters.Figures().picturesDownloaded, 0);
    EXPECT_EQ(run.counters.Figures().pictureErrors, 1);
    EXPECT_EQ(run.observer.Announced(), 0) << "a picture the database refused is never announced";
}
} // namespace
