/*
 * Checks what the run monitor's Sample reports while a crawl is held in known states, and that the
 * status rows pushed to the observer agree with it. Two pictures hold after 9000 bytes, and a page
 * stays in analysis while its style sheet, which sends nothing, is read. With four connections
 * this leaves three busy and one idle. Once the held replies are let go, the run completes and a
 * fresh sample has no connections left.
 */
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_fixture.h"
#include "tests/support/test_pictures.h"
#include "tests/support/wait_for.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;
using Phase = ConnectionActivity::Phase;

class RunSampleTest : public RunFixture
{
};

// Two pictures held midway and a page whose style sheet is held while the page is read: every sample
// says what each connection does, the connection count is the busy ones, and the rows say the same.
TEST_F(RunSampleTest, ShowsWhatEachConnectionFetchesAndCountsOnlyTheBusyOnes)
{
    const std::map<std::string, std::string> held = {{"/a.bmp", MakeBmp(80, 60).bytes},
                                                     {"/b.bmp", MakeBmp(90, 60).bytes}};
    for (const auto& [name, picture] : held)
    {
        CannedReply reply = TextReply(picture, "image/bmp");
        reply.stallAfter = 9000;
        server.Route(name, reply);
    }
    CannedReply sheet = TextReply("body { background: url(/c.bmp) }", "text/css");
    sheet.stallAfter = 0;
    server.Route("/held.css", sheet);
    server.Route("/c.bmp", TextReply(MakeBmp(70, 60).bytes, "image/bmp"));
    server.Route("/sheet.html", TextReply("<html><head><link rel=\"stylesheet\" href=\"/held.css\"></head></html>"));
    server.Route("/", TextReply("<html><body><img src=\"/a.bmp\"><img src=\"/b.bmp\">"
                                "<a href=\"/sheet.html\">sheet</a></body></html>"));
    run.connections = 4;
    ASSERT_TRUE(run.Launch({server.Url("/")}));

    // Three stuck connections, two at 9000 bytes and one analysing, mean every held state has been
    // reached.
    const auto settled = [&](const RunSample& sample)
    {
        int stuck = 0;
        for (const ConnectionActivity& connection : sample.connections)
            stuck += (connection.bytesReceived == 9000 || connection.phase == Phase::Analysing) ? 1 : 0;
        return stuck == 3;
    };
    RunSample sample;
    // The assignment keeps the sample that passed, so the checks below look at that same moment.
    ASSERT_TRUE(WaitFor([&] { return settled(sample = run.monitor.Sample()); }, 20s));

    EXPECT_EQ(sample.figures.activeConnections, 3);
    ASSERT_EQ(sample.connections.size(), 4u);
    std::map<std::string, ConnectionActivity> busy;
    int idle = 0;
    for (const ConnectionActivity& connection : sample.connections)
    {
        if (connection.Busy())
            busy[connection.url] = connection;
        else
            idle += connection == ConnectionActivity{} ? 1 : 0;
    }
    EXPECT_EQ(idle, 1);
    for (const auto& [name, picture] : held)
    {
        const std::string url = server.Url(name);
        // busy[url] inserts a default entry when a url is missing, so a missing connection fails
        // the comparison rather than the lookup.
        EXPECT_EQ(busy[url],
                  (ConnectionActivity{Phase::Fetching, url, 9000, static_cast<std::int64_t>(picture.size())}));
    }
    EXPECT_EQ(busy[server.Url("/sheet.html")], (ConnectionActivity{Phase::Analysing, server.Url("/sheet.html"), 0, 0}));

    // The rows pushed to the front end tell the same: no busy connection says it waits.
    const std::vector<std::string> rows = run.observer.Statuses();
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const ConnectionActivity& connection = sample.connections[i];
        if (connection.phase == Phase::Fetching)
        {
            char size[32];
            // The expected total is in KB to one decimal place. The 9000 received bytes show as
            // 8.8, since 9000 / 1024 is about 8.79.
            std::snprintf(size, sizeof size, "%.1f", static_cast<double>(connection.bytesExpected) / 1024);
            EXPECT_EQ(rows[i], "Downloading <" + connection.url + "> (8.8 of " + size + " KB)");
        }
        else if (connection.phase == Phase::Analysing)
            EXPECT_EQ(rows[i], "Analysing " + connection.url);
        else
            EXPECT_EQ(rows[i], "Waiting...");
    }

    server.ReleaseStalls();
    EXPECT_EQ(run.Finish(), RunEnd::Completed);
    const RunSample after = run.monitor.Sample();
    EXPECT_TRUE(after.connections.empty());
    EXPECT_EQ(after.figures.activeConnections, 0);
    EXPECT_EQ(after.figures.picturesDownloaded, 3);
    // All four rows are back to Waiting..., and three pictures are counted: a.bmp, b.bmp and
    // c.bmp, which is named in the sheet.
    EXPECT_EQ(run.observer.Statuses(), std::vector<std::string>(4, "Waiting..."));
}
} // namespace
