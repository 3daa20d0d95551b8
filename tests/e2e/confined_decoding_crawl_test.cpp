/*
 * Runs the command-line crawler against small local galleries and checks through /proc that
 * picture decoding happens in separate helper processes. The first test sets an environment
 * variable that makes the test build's helper die on the picture carrying kMarker. It then reads
 * the picture base and the error log to see that only that picture lost its thumbnail, while the
 * crawl still exits with 0. The second test slows every reply so the crawl is still running while
 * its children's status and its own memory map are read.
 */
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/picture_folder.h"
#include "model/picture_library.h"
#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_pictures.h"
#include "tests/support/wait_for.h"

using namespace fotorake;

namespace
{
constexpr const char* kMarker = "decoder-must-die-on-this-picture";

std::string ReadProc(pid_t pid, const char* entry)
{
    // A process that has already exited leaves this stream unopened, so nothing is copied and the
    // result is an empty string.
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + entry);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    // Reads the children file of the process's main thread, a space-separated list of pids; an
    // empty or unreadable file gives an empty list.
    std::istringstream list(ReadProc(parent, ("task/" + std::to_string(parent) + "/children").c_str()));
    for (pid_t child = 0; list >> child;)
        children.push_back(child);
    return children;
}

// The decoding libraries that must stay out of the programs: a flaw in one reaches only the helper.
const char* const kDecodingLibraries[] = {"libpng", "libgif", "libtiff", "libwebp", "libavif", "libdav1d", "librsvg"};

// A gallery of five pictures; the one at /marked.jpg carries the marker after its end, which decoders
// ignore and the test builds' helper acts on.
class MarkedGallery
{
public:
    MarkedGallery()
    {
        // Four ordinary PNGs whose widths, 40 to 43, keep their contents apart.
        for (int i = 0; i < 4; ++i)
            server.Route("/p" + std::to_string(i) + ".png", TextReply(MakePng(40 + i, 30, 2, 8).bytes, "image/png"));
        server.Route("/marked.jpg", TextReply(MakeJpeg(50, 30).bytes + kMarker, "image/jpeg"));
        server.Route("/index.html", TextReply("<html><body><img src=p0.png><img src=p1.png><img src=marked.jpg>"
                                              "<img src=p2.png><img src=p3.png></body></html>",
                                              "text/html"));
    }

    HttpTestServer server;
};

class ConfinedDecodingCrawl : public CliFixture
{
protected:
    // The pictures with a thumbnail and those without, by the URL's file name.
    void ThumbnailsByName(std::set<std::string>& with, std::set<std::string>& without) const
    {
        PictureLibrary library;
        // A failed ASSERT here returns only from this helper, so the test goes on and its set
        // comparisons then fail as well.
        ASSERT_EQ(library.OpenPictureBase(folder / kPictureDatabaseFile), 1);
        for (const PictureRecord& picture : library.Pictures())
            (library.LoadThumbnail(picture) ? with : without).insert(picture.fileName);
    }

    // The error log's rows that name the picture as not decoded.
    [[nodiscard]] std::vector<std::string> UndecodedRows() const
    {
        std::vector<std::string> rows;
        std::istringstream log(ReadFileBytes(folder / kErrorLogFile));
        for (std::string row; std::getline(log, row);)
        {
            // Only rows with this phrase count, so other failures in the log do not disturb the
            // single-row check in the test.
            if (row.find("could not be decoded") != std::string::npos)
                rows.push_back(row);
        }
        return rows;
    }
};
} // namespace

TEST_F(ConfinedDecodingCrawl, AHelperThatDiesCostsExactlyItsPictureAndTheRunCompletes)
{
    // Each pass sets one of two environment variables to the marker, and both passes must give the
    // same outcome.
    for (const char* death : {"FOTORAKE_DECODER_CRASH_ON", "FOTORAKE_DECODER_FORBIDDEN_CALL_ON"})
    {
        const ScopedEnvironment marker(death, kMarker);
        const MarkedGallery gallery;
        // The previous pass's output folder and project are removed so the second crawl starts
        // empty and its counts are not added to the first's.
        std::filesystem::remove_all(folder);
        std::filesystem::remove(project);
        const CliResult crawl =
            Cli({"crawl", gallery.server.Url("/index.html"), "--out", project, "--connections", "2", "--json"});
        ASSERT_EQ(crawl.exitCode, 0) << death << crawl.err;
        // All five downloads count, the marked one included: the helper's death costs only the
        // thumbnail.
        EXPECT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 5) << death << crawl.out;

        std::set<std::string> with;
        std::set<std::string> without;
        ThumbnailsByName(with, without);
        EXPECT_EQ(with, (std::set<std::string>{"p0.png", "p1.png", "p2.png", "p3.png"})) << death;
        EXPECT_EQ(without, std::set<std::string>{"marked.jpg"}) << death;
        // Its file is kept with the others.
        EXPECT_EQ(StoredFiles().size(), 5u) << death;
        const std::vector<std::string> rows = UndecodedRows();
        // One row only: a second row would mean the death also cost another picture or was logged
        // twice.
        ASSERT_EQ(rows.size(), 1u) << death;
        EXPECT_NE(rows.front().find("/marked.jpg"), std::string::npos) << rows.front();
    }
}

TEST_F(ConfinedDecodingCrawl, DuringACrawlTheCliMapsNoDecoderAndEveryDecoderIsConfined)
{
    HttpTestServer server;
    std::string page = "<html><body>";
    for (int i = 0; i < 40; ++i)
    {
        const std::string name = "/s" + std::to_string(i) + ".png";
        CannedReply reply = TextReply(MakePng(64 + i, 48, 2, 8).bytes, "image/png");
        // Slow enough that the run is still going while it is looked at.
        reply.pieceSize = 512;
        // With two connections and forty pictures sent in 512-byte pieces 15 ms apart, the crawl
        // stays alive through the repeated checks below.
        reply.pieceDelay = std::chrono::milliseconds(15);
        server.Route(name, reply);
        page += "<img src=" + name.substr(1) + ">";
    }
    server.Route("/index.html", TextReply(page + "</body></html>", "text/html"));

    const auto cli = Start({"crawl", server.Url("/index.html"), "--out", project, "--connections", "2"});
    std::set<pid_t> helpersSeen;
    const bool sawHelpers = WaitFor(
        [&]
        {
            for (const pid_t child : ChildrenOf(cli->Pid()))
            {
                const std::string status = ReadProc(child, "status");
                // Children that are not decoder helpers, including ones already gone and read as
                // empty, are passed over.
                if (status.find("Name:\tfotorake-decode") == std::string::npos)
                    continue;
                // In /proc status, Seccomp 2 means a seccomp filter is in force and NoNewPrivs 1
                // that the no-new-privileges flag is set; both are required of every helper seen.
                EXPECT_NE(status.find("Seccomp:\t2"), std::string::npos) << status;
                EXPECT_NE(status.find("NoNewPrivs:\t1"), std::string::npos) << status;
                helpersSeen.insert(child);
            }
            return !helpersSeen.empty();
        },
        std::chrono::seconds(20));
    // The map is read before Wait, while the crawl still runs; once it ends the file would read as
    // empty, which the check for the program's own name below catches.
    const std::string maps = ReadProc(cli->Pid(), "maps");
    const CliResult crawl = cli->Wait();
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    ASSERT_TRUE(sawHelpers) << "no decoder helper ran during the crawl";
    ASSERT_NE(maps.find("fotorake-cli"), std::string::npos) << "the program's own map was not read";
    // None of the decoding libraries may appear anywhere in the crawler's own address space.
    for (const char* library : kDecodingLibraries)
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
}
