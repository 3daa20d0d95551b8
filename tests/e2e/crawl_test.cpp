/*
 * Runs in-process crawls through RunHarness against a generated GallerySite and against small
 * hand-written sites, and checks what was fetched, stored, counted and logged. GalleryCrawl serves
 * the site either from HttpTestServer, routing each redirection, or from an nginx process given
 * the site's directives, and prepares one task whose page and picture scopes are the site.
 * ExpectResults compares the stored files, the observer's picture records, the counters and the
 * log rows with GallerySite::Expect, so the gallery tests differ only in the task options they
 * change before Crawl. The scope and script tests use RunFixture's server and harness directly.
 */
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "analysis/scriptbox_program.h"
#include "platform/text_field.h"
#include "tests/e2e/gallery_site.h"
#include "tests/support/http_test_server.h"
#include "tests/support/nginx_process.h"
#include "tests/support/run_fixture.h"
#include "tests/support/run_harness.h"
#include "tests/support/run_task_maker.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
enum class Server
{
    InProcess,
    Nginx,
};

// The gallery served by one of the two servers, and a crawl of it with one task.
class GalleryCrawl
{
public:
    // siteDir is declared before site, so its folder exists when site writes the gallery into it;
    // nginx is started in run's folder, which is also declared before it.
    GalleryCrawl(Server server, int depth) : site(siteDir.Path(), depth)
    {
        if (server == Server::InProcess)
        {
            inProcess = std::make_unique<HttpTestServer>();
            inProcess->ServeFolder(site.Root());
            for (const auto& [path, target] : site.Redirections())
                inProcess->Route(path, RedirectReply(302, target));
        }
        else
        {
            nginx = std::make_unique<NginxProcess>(run.dir.Path(), site.Root(), site.NginxDirectives());
        }
        RunTaskRecord task = MakeRunTask(1);
        task.options.pageScope = kScopeSite;
        task.options.pictureScope = kScopeSite;
        // Turns TIFF and PCX on, so a test that wants PCX filtered must turn it off again.
        task.profile.getTif = task.profile.getPcx = 1;
        run.tasks = {task};
    }

    [[nodiscard]] std::string Url(const std::string& path) const
    {
        return inProcess ? inProcess->Url(path) : nginx->Url(path);
    }

    RunTaskRecord& Task() { return run.tasks.front(); }

    // The contents of the stored files, and whether each name was stored once.
    [[nodiscard]] std::multiset<std::string> StoredContents() const
    {
        std::multiset<std::string> contents;
        for (const std::string& name : run.StoredFiles())
            contents.insert(ReadFileBytes(run.pictureFolder / name.substr(0, 1) / name.substr(2)));
        return contents;
    }

    // Checks the crawl's results against what the site says a crawl must find.
    void ExpectResults(const GallerySite::Expectation& expect) const
    {
        const std::multiset<std::string> stored = StoredContents();
        // Sizes are compared as well as sets, so a content stored twice fails even though the sets
        // match.
        EXPECT_EQ(stored.size(), expect.storedContents.size());
        EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), expect.storedContents);

        // Every stored file has a record, and every record a file.
        std::multiset<std::string> recorded;
        for (const PictureFileRecord& record : run.observer.Pictures())
            recorded.insert(std::string(FieldText(record.savedName)));
        const std::vector<std::string> files = run.StoredFiles();
        // Both sides are multisets, so a file with two records or a record with no file makes them
        // differ.
        EXPECT_EQ(recorded, std::multiset<std::string>(files.begin(), files.end()));

        const RunFigures figures = run.counters.Figures();
        EXPECT_EQ(figures.pagesDownloaded, expect.pages);
        EXPECT_EQ(figures.picturesDownloaded, static_cast<int>(expect.storedContents.size()));
        EXPECT_EQ(figures.duplicatePictures, expect.duplicates);
        EXPECT_EQ(figures.picturesFiltered, expect.filtered);
        EXPECT_EQ(figures.pageErrors, expect.pageErrors);
        EXPECT_EQ(figures.pictureErrors, expect.pictureErrors);
        EXPECT_EQ(figures.activeConnections, 0);

        std::set<std::string> logged;
        for (const std::string& row : run.LogRows())
            logged.insert(row.substr(1, row.find('"', 1) - 1));
        std::set<std::string> failed;
        for (const std::string& path : expect.failedPaths)
            failed.insert(Url(path));
        // The row count is checked on its own because the set would hide a URL logged twice.
        EXPECT_EQ(run.LogRows().size(), failed.size());
        EXPECT_EQ(logged, failed);
    }

    TempDir siteDir;
    GallerySite site;
    RunHarness run;
    std::unique_ptr<HttpTestServer> inProcess;
    std::unique_ptr<NginxProcess> nginx;
};

void PrintTo(Server server, std::ostream* out)
{
    *out << (server == Server::InProcess ? "in-process server" : "nginx");
}

class GalleryCrawlTest : public ::testing::TestWithParam<Server>
{
};

TEST_P(GalleryCrawlTest, HarvestsExactlyTheInScopePicturesEachOnce)
{
    GalleryCrawl crawl(GetParam(), 3);
    // With PCX off, the PCX pictures become the expected filtered ones, matching the excluded
    // extension passed to Expect below.
    crawl.Task().profile.getPcx = 0;
    crawl.run.connections = 8;

    EXPECT_EQ(crawl.run.Crawl({crawl.Url("/index.html")}), RunEnd::Completed);

    const GallerySite::Expectation expect = crawl.site.Expect(-1, {"pcx"});
    // These keep the test meaningful: the gallery must yield at least one duplicate and one
    // filtered picture, or those counters would only ever be checked at zero.
    ASSERT_GT(expect.duplicates, 0);
    ASSERT_GT(expect.filtered, 0);
    crawl.ExpectResults(expect);
}

INSTANTIATE_TEST_SUITE_P(Crawl, GalleryCrawlTest, ::testing::Values(Server::InProcess, Server::Nginx),
                         [](const auto& test) { return test.param == Server::InProcess ? "InProcess" : "Nginx"; });

class LevelsTest : public ::testing::TestWithParam<int>
{
};

TEST_P(LevelsTest, FollowsPagesToTheTasksLevels)
{
    GalleryCrawl crawl(Server::InProcess, 3);
    // Levels 0 to 2 against a site three levels deep, so each case stops short of pages that
    // exist.
    crawl.Task().options.levels = GetParam();

    EXPECT_EQ(crawl.run.Crawl({crawl.Url("/index.html")}), RunEnd::Completed);
    crawl.ExpectResults(crawl.site.Expect(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Crawl, LevelsTest, ::testing::Values(0, 1, 2));

TEST(Crawl, ProfileSwitchesPictureKindsOff)
{
    GalleryCrawl crawl(Server::InProcess, 2);
    // Expect filters by each picture's recorded kind, which for the /dup copies is png although
    // their paths end in .gif.
    crawl.Task().profile.getGif = 0;
    crawl.Task().profile.getJpg = 0;
    crawl.Task().profile.getPcx = 0;

    EXPECT_EQ(crawl.run.Crawl({crawl.Url("/index.html")}), RunEnd::Completed);
    crawl.ExpectResults(crawl.site.Expect(-1, {"gif", "jpg", "pcx"}));
}

TEST(Crawl, UrlFiltersNarrowPagesAndPictures)
{
    GalleryCrawl crawl(Server::InProcess, 2);
    // The checks below expect no request under /l2/ and, among pictures, only paths ending in
    // .png.
    CopyToField(crawl.Task().options.pageExclude, "/l2/");
    CopyToField(crawl.Task().options.pictureInclude, ".png");

    EXPECT_EQ(crawl.run.Crawl({crawl.Url("/index.html")}), RunEnd::Completed);

    std::set<std::string> requested;
    for (const RecordedRequest& request : crawl.inProcess->Requests())
        requested.insert(request.Path());
    for (const std::string& path : requested)
    {
        EXPECT_FALSE(path.starts_with("/l2/")) << path;
        EXPECT_TRUE(path.ends_with(".png") || path.ends_with(".html")) << path;
    }
    // /l1/p1.html is the front page's first child and /img/1.png its second picture, the first PNG
    // in the cycle of kinds; /img/0.jpg is its first picture.
    EXPECT_TRUE(requested.contains("/l1/p1.html"));
    EXPECT_TRUE(requested.contains("/img/1.png"));
    EXPECT_FALSE(requested.contains("/img/0.jpg"));
}

struct ScopeCase
{
    std::uint8_t scope;
    std::set<std::string> attempted; // paths on this server, and "far" for the page of another domain
};

const char* const kScopeNames[] = {"Directory", "Site", "Domain", "Anywhere"};

// Indexes kScopeNames by the scope value, so the scope constants must run 0 to 3 in the order of
// the names.
void PrintTo(const ScopeCase& scope, std::ostream* out)
{
    *out << kScopeNames[scope.scope];
}

class ScopeTest : public RunFixture, public ::testing::WithParamInterface<ScopeCase>
{
};

// Directory, site, domain, anywhere: each takes in at least as many of the linked pages. A host name
// without a dot ("localhost") or an address is a domain of its own, so the domain scope takes no more
// here than the site scope.
TEST_P(ScopeTest, TakesThePagesTheScopeAllows)
{
    // The named.html link uses this host name; in the cases below only the anywhere scope reaches
    // it, so the crawl treats it apart from the start address's host.
    const std::string localhost = "http://localhost:" + std::to_string(server.Port());
    // Expected only as a logged row, since the anywhere case holds far and not /far.html.
    const std::string far = "http://127.0.0.2:" + std::to_string(server.Port()) + "/far.html";
    server.Route("/d/index.html", TextReply("<a href=\"near.html\">near</a><a href=\"/e/other.html\">other</a>"
                                            "<a href=\"" +
                                            localhost +
                                            "/named.html\">named</a>"
                                            "<a href=\"" +
                                            far + "\">far</a>"));
    for (const char* path : {"/d/near.html", "/e/other.html", "/named.html"})
        server.Route(path, TextReply("<html></html>"));
    run.tasks[0].options.pageScope = GetParam().scope;

    EXPECT_EQ(run.Crawl({server.Url("/d/index.html")}), RunEnd::Completed);

    std::set<std::string> attempted;
    for (const RecordedRequest& request : server.Requests())
        attempted.insert(request.Path());
    for (const std::string& row : run.LogRows())
        attempted.insert(row.starts_with("\"" + far + "\"") ? "far" : row);
    EXPECT_EQ(attempted, GetParam().attempted);
}

INSTANTIATE_TEST_SUITE_P(Crawl, ScopeTest,
                         ::testing::Values(ScopeCase{kScopeDirectory, {"/d/index.html", "/d/near.html"}},
                                           ScopeCase{kScopeSite, {"/d/index.html", "/d/near.html", "/e/other.html"}},
                                           ScopeCase{kScopeDomain, {"/d/index.html", "/d/near.html", "/e/other.html"}},
                                           ScopeCase{kScopeAnywhere,
                                                     {"/d/index.html", "/d/near.html", "/e/other.html", "/named.html",
                                                      "far"}}),
                         [](const auto& test) { return std::string(kScopeNames[test.param.scope]); });
} // namespace

namespace
{
// Two pages whose scripts build a picture link and a page link; each page also has one in its markup.
void RouteScriptedPages(HttpTestServer& server)
{
    // Markup links plain.png, while the script builds built.png from a variable and moves on to
    // second.html through location.href, the page's only route to the second page.
    server.Route("/index.html", TextReply("<html><body><a href=\"plain.png\">plain</a>\n<script>var n = 'built';\n"
                                          "document.write('<a href=\"' + n + '.png\">Built</a>');\n"
                                          "location.href = 'second.html';\n</script></body></html>"));
    server.Route("/second.html", TextReply("<html><body><img src=\"plain2.png\">\n<script>\n"
                                           "document.write('<img src=\"built' + 2 + '.png\">');\n"
                                           "</script></body></html>"));
    // Each of the four pictures gets a different width, so their contents differ.
    for (int i = 0; i < 4; ++i)
        server.Route(std::vector<std::string>{"/plain.png", "/built.png", "/plain2.png", "/built2.png"}[i],
                     TextReply(MakePng(20 + i, 20, 2, 8).bytes, "image/png"));
}

std::set<std::string> PicturesFetched(const HttpTestServer& server)
{
    std::set<std::string> paths;
    for (const RecordedRequest& request : server.Requests())
    {
        if (request.Path().ends_with(".png"))
            paths.insert(request.Path());
    }
    return paths;
}
} // namespace

// The scripted pages served, and a task that runs page scripts.
class ScriptedPagesCrawl : public RunFixture
{
protected:
    ScriptedPagesCrawl()
    {
        RouteScriptedPages(server);
        run.tasks[0].options.scripts = 1;
    }
};

TEST_F(ScriptedPagesCrawl, FollowsTheLinksThatPageScriptsBuild)
{
    run.scriptbox = ScriptboxProgram();

    EXPECT_EQ(run.Crawl({server.Url("/index.html")}), RunEnd::Completed);

    EXPECT_EQ(PicturesFetched(server),
              (std::set<std::string>{"/built.png", "/built2.png", "/plain.png", "/plain2.png"}));
    EXPECT_EQ(run.observer.Pictures().size(), 4u);
    EXPECT_TRUE(run.observer.Messages().empty());
}

TEST_F(ScriptedPagesCrawl, WithoutTheSandboxFollowsTheMarkupAndSaysSoOnce)
{
    // Replaces the fixture's front page with one that links second.html in markup, so the second
    // page is reached even though no script runs.
    server.Route("/index.html", TextReply("<html><body><a href=\"plain.png\">plain</a><a href=\"second.html\">2</a>"
                                          "<script>document.write('<a href=\"built.png\">Built</a>');</script>"
                                          "</body></html>"));
    // A path with no program behind it, so the page scripts cannot be run.
    run.scriptbox = run.dir / "no-such-scriptbox";

    EXPECT_EQ(run.Crawl({server.Url("/index.html")}), RunEnd::Completed);

    // Only the markup links are fetched; built.png and built2.png exist on the server, but only
    // scripts name them.
    EXPECT_EQ(PicturesFetched(server), (std::set<std::string>{"/plain.png", "/plain2.png"}));
    // Exactly one message for the whole run, although two pages carry scripts.
    ASSERT_EQ(run.observer.Messages().size(), 1u);
    EXPECT_NE(run.observer.Messages()[0].find("without their scripts"), std::string::npos);
}
