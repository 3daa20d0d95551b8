// Galleries whose pictures arrive after the page, crawled by the built fotorake-cli against the test
// server: what the scripts fetch is fetched by the harvester, under the task's scope and robots.txt and
// within the page's budgets, and the pictures it leads to are stored once each.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
// A JSON list of the given paths.
std::string JsonList(const std::vector<std::string>& paths)
{
    std::string json = "[";
    for (const std::string& path : paths)
        json += (json.size() > 1 ? ", \"" : "\"") + path + "\"";
    return json + "]";
}

std::vector<std::string> Paths(const std::string& folder, int first, int count)
{
    std::vector<std::string> paths;
    for (int i = first; i < first + count; ++i)
        paths.push_back("/g/" + folder + "/" + std::to_string(i) + ".png");
    return paths;
}

// Each form of today's loading, five pictures each; the endless scroll brings its five over three pages.
// The page is rendered by its script, as single-page galleries are.
const std::string kGallery = R"(<html><head><title>Script gallery</title>
<script type="application/json" id="__NEXT_DATA__">{"props": {"pageProps": {"photos": [
  {"url": "/g/d/1.png"}, {"url": "/g/d/2.png"}, {"url": "/g/d/3.png"}, {"url": "/g/d/4.png"}, {"url": "/g/d/5.png"}]}}}
</script></head><body>
<script>
function add(tag, attribute, value) {
  const element = document.createElement(tag); element[attribute] = value;
  (document.body || document.documentElement).appendChild(element);
  return element;
}
fetch('pictures.json').then(r => r.json()).then(list => list.forEach(src => add('img', 'src', src)));
const xhr = new XMLHttpRequest();
xhr.onload = function () { JSON.parse(xhr.responseText).forEach(href => add('a', 'href', href)); };
xhr.open('GET', 'links.json');
xhr.send();
for (let i = 1; i <= 5; i++) add('img', 'className', 'lazy').dataset.id = i;
const io = new IntersectionObserver(entries => entries.forEach(entry => {
  if (entry.isIntersecting) { entry.target.src = 'l/' + entry.target.dataset.id + '.png'; io.unobserve(entry.target); }
}));
document.querySelectorAll('img.lazy').forEach(img => io.observe(img));
let next = 1, busy = false;
window.addEventListener('scroll', () => {
  if (busy || !next || window.innerHeight + window.scrollY < document.body.offsetHeight - 50) return;
  busy = true;
  fetch('scroll' + next + '.json').then(r => r.json()).then(page => {
    page.pictures.forEach(src => add('img', 'src', src)); next = page.next; busy = false; });
});
fetch('/other/api.json').catch(() => {});
fetch('private.json').catch(() => {});
fetch('submit', {method: 'POST', body: 'name=x'}).catch(() => {});
</script></body></html>
)";

// "Too many requests", come back after `seconds`.
CannedReply RestReply(const std::string& seconds)
{
    CannedReply reply = TextReply("slow down", "text/plain");
    reply.status = 429;
    reply.headers.emplace_back("Retry-After", seconds);
    return reply;
}

class ScriptFetchCrawl : public CliFixture
{
protected:
    ScriptFetchCrawl()
    {
        server.Route("/robots.txt", TextReply("User-agent: *\nDisallow: /g/private\n", "text/plain"));
        int width = 20;
        for (const char* kind : {"d", "f", "x", "l", "s"})
        {
            for (const std::string& path : Paths(kind, 1, 5))
            {
                server.Route(path, TextReply(MakePng(width++, 17, 2, 8).bytes, "image/png"));
                pictures.push_back(path);
            }
        }
    }

    // Crawls from `start` with the page scope kept to the gallery's folder; the stored files' contents.
    std::multiset<std::string> Crawl(const std::string& start)
    {
        const CliResult crawl = Cli({"crawl", server.Url(start), "--out", project, "--levels", "2", "--page-scope",
                                     "directory", "--json", "--log", (dir / "crawl.log").string()});
        EXPECT_EQ(crawl.exitCode, 0) << crawl.err;
        EXPECT_EQ(JsonNumber(crawl.out, "duplicatePictures"), 0) << crawl.out;
        std::multiset<std::string> stored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            // Stored pictures live in the one-letter folders.
            if (entry.is_regular_file() && entry.path().parent_path().filename().string().size() == 1)
                stored.insert(ReadFileBytes(entry.path()));
        }
        return stored;
    }

    [[nodiscard]] std::size_t Asked(const std::string& path) const { return server.RequestedPaths().count(path); }

    HttpTestServer server;
    std::vector<std::string> pictures;
};

TEST_F(ScriptFetchCrawl, EveryPictureOfAScriptedGalleryIsStoredOnceAndEachApiAskedOnce)
{
    server.Route("/g/index.html", TextReply(kGallery));
    server.Route("/g/pictures.json", TextReply(JsonList(Paths("f", 1, 5)), "application/json"));
    server.Route("/g/links.json", TextReply(JsonList(Paths("x", 1, 5)), "application/json; charset=utf-8"));
    for (int page = 1; page <= 3; ++page)
    {
        const std::string list = JsonList(Paths("s", page == 1 ? 1 : page * 2 - 1, page == 3 ? 1 : 2));
        server.Route(
            "/g/scroll" + std::to_string(page) + ".json",
            TextReply(R"({"pictures": )" + list + R"(, "next": )" + std::to_string(page == 3 ? 0 : page + 1) + "}",
                      "application/json"));
    }
    server.Route("/other/api.json", TextReply("[]", "application/json"));
    server.Route("/g/private.json", TextReply("[]", "application/json"));

    const std::multiset<std::string> stored = Crawl("/g/index.html");
    std::multiset<std::string> expected;
    int width = 20;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        expected.insert(MakePng(width++, 17, 2, 8).bytes);
    EXPECT_EQ(stored.size(), 25u);
    EXPECT_EQ(stored, expected);

    for (const std::string& path : pictures)
        EXPECT_EQ(Asked(path), 1u) << path;
    for (const char* api :
         {"/g/pictures.json", "/g/links.json", "/g/scroll1.json", "/g/scroll2.json", "/g/scroll3.json"})
        EXPECT_EQ(Asked(api), 1u) << api;
    // Outside the page scope, refused by robots.txt, and a submission: none of them asked.
    EXPECT_EQ(Asked("/other/api.json"), 0u);
    EXPECT_EQ(Asked("/g/private.json"), 0u);
    EXPECT_EQ(Asked("/g/submit"), 0u);
    for (const RecordedRequest& request : server.Requests())
        EXPECT_TRUE(request.method == "GET") << request.method << ' ' << request.target;

    // The log names every API address the scripts asked.
    const std::string logText = ReadFileBytes(dir / "crawl.log");
    for (const char* api : {"/g/pictures.json", "/g/links.json", "/g/scroll3.json"})
        EXPECT_NE(logText.find(server.Url(api) + "\tfetched for the page's scripts (application/json"),
                  std::string::npos)
            << api << '\n'
            << logText;
}

// A page that asks ten thousand addresses gets the first 32 answered; an API that never ends is cut at
// 1 MB; the crawl's other pages and their pictures are not touched. (The pages build their links rather
// than assign the location: the script rewriter turns a statement that assigns it into a written anchor.)
TEST_F(ScriptFetchCrawl, BudgetsHoldAgainstGreedyScriptsAndEndlessAnswers)
{
    server.Route("/g/index.html", TextReply(R"(<html><body><a href="many.html">m</a><a href="endless.html">e</a>
        <img src="d/1.png"></body></html>)"));
    server.Route("/g/many.html", TextReply(R"(<html><body><img src="d/2.png"><script>
        function link(href) { const a = document.createElement('a'); a.setAttribute('href', href);
          document.documentElement.appendChild(a); }
        let answered = 0, failed = 0;
        for (let i = 0; i < 10000; i++)
          fetch('many-' + i + '.json').then(r => r.json()).then(() => answered++, () => failed++)
            .then(() => { if (answered + failed === 10000) link('counted-' + answered + '.html'); });
        </script></body></html>)"));
    server.Route("/g/endless.html", TextReply(R"(<html><body><img src="d/3.png"><script>
        function link(href) { const a = document.createElement('a'); a.setAttribute('href', href);
          document.documentElement.appendChild(a); }
        fetch('endless.json').then(r => r.text()).then(t => link('length-' + t.length + '.html'));
        </script></body></html>)"));
    for (int i = 0; i < 10000; ++i)
        server.Route("/g/many-" + std::to_string(i) + ".json", TextReply("{}", "application/json"));
    CannedReply endless = TextReply(std::string(4096, ' '), "application/json");
    endless.endless = true;
    endless.framing = BodyFraming::Chunked;
    server.Route("/g/endless.json", endless);
    server.Route("/g/counted-32.html", TextReply("<html><body><img src=\"d/4.png\"></body></html>"));
    server.Route("/g/length-1048576.html", TextReply("<html><body><img src=\"d/5.png\"></body></html>"));

    const std::multiset<std::string> stored = Crawl("/g/index.html");
    EXPECT_EQ(stored.size(), 5u);
    std::size_t many = 0;
    for (const std::string& path : server.RequestedPaths())
        many += path.starts_with("/g/many-") ? 1 : 0;
    EXPECT_EQ(many, 32u);
    EXPECT_EQ(Asked("/g/many-0.json"), 1u);
    EXPECT_EQ(Asked("/g/many-31.json"), 1u);
    EXPECT_EQ(Asked("/g/counted-32.html"), 1u);
    EXPECT_EQ(Asked("/g/endless.json"), 1u);
    EXPECT_EQ(Asked("/g/length-1048576.html"), 1u);
}

// The scripts run in the page: they find its list by its id and swap in the addresses of pictures the
// page wrote without one, which neither the markup pass nor a document of scripts alone would find.
TEST_F(ScriptFetchCrawl, ScriptsActOnTheElementsWrittenInThePage)
{
    server.Route("/g/written.html", TextReply(R"(<html><body>
        <ul id="list" data-api="list.json"></ul>
        <img class="lazy" data-n="1"><p><img class="lazy" data-n="2"></p><img class="lazy" data-n="3">
        <script>
        const list = document.getElementById('list');
        fetch(list.dataset.api).then(r => r.json()).then(paths => paths.forEach(path => {
          const img = document.createElement('img'); img.src = path; list.appendChild(img); }));
        const io = new IntersectionObserver(entries => entries.forEach(entry => {
          entry.target.src = 'l/' + entry.target.dataset.n + '.png'; }));
        document.querySelectorAll('img.lazy').forEach(img => io.observe(img));
        </script></body></html>)"));
    server.Route("/g/list.json", TextReply(JsonList(Paths("f", 1, 2)), "application/json"));

    EXPECT_EQ(Crawl("/g/written.html").size(), 5u);
    EXPECT_EQ(Asked("/g/list.json"), 1u);
    for (const char* path : {"/g/l/1.png", "/g/l/2.png", "/g/l/3.png", "/g/f/1.png", "/g/f/2.png"})
        EXPECT_EQ(Asked(path), 1u) << path;
}

// An API that tells the harvester to wait is asked again only once its host's rest is over.
TEST_F(ScriptFetchCrawl, AnApiThatAsksForRestIsAskedAgainAfterIt)
{
    server.Route("/g/index.html", TextReply(R"(<html><body><script>
        fetch('busy.json').then(r => r.json()).then(paths => paths.forEach(src => {
          const img = document.createElement('img'); img.src = src; document.body.appendChild(img); }));
        </script></body></html>)"));
    auto busyAnswers = std::make_shared<std::atomic<int>>(0);
    server.Route("/g/busy.json",
                 [busyAnswers](const RecordedRequest&)
                 {
                     if (++*busyAnswers == 1)
                         return RestReply("1");
                     return TextReply(JsonList(Paths("f", 1, 2)), "application/json");
                 });

    EXPECT_EQ(Crawl("/g/index.html").size(), 2u);
    std::vector<std::chrono::steady_clock::time_point> busy;
    for (const RecordedRequest& request : server.Requests())
    {
        if (request.Path() == "/g/busy.json")
            busy.push_back(request.received);
    }
    ASSERT_EQ(busy.size(), 2u);
    EXPECT_GE(busy[1] - busy[0], std::chrono::milliseconds(900));
    EXPECT_EQ(Asked("/g/f/1.png"), 1u);
    EXPECT_EQ(Asked("/g/f/2.png"), 1u);
}

// One whose rest outlasts the page's time for fetches (DOWNLOAD/SCRIPTFETCHSECONDS) is given up: the
// scripts get its answer, and the page's other links are kept.
TEST_F(ScriptFetchCrawl, AnApiWhoseRestOutlastsThePageIsGivenUp)
{
    ASSERT_EQ(Cli({"options", "DOWNLOAD/SCRIPTFETCHSECONDS=1"}).exitCode, 0);
    server.Route("/g/index.html", TextReply(R"(<html><body><img src="d/1.png"><script>
        fetch('swamped.json').then(r => { const img = document.createElement('img');
          img.src = r.status === 429 ? 'd/2.png' : 'd/3.png'; document.body.appendChild(img); });
        </script></body></html>)"));
    server.Route("/g/swamped.json", RestReply("3"));

    EXPECT_EQ(Crawl("/g/index.html").size(), 2u);
    EXPECT_EQ(Asked("/g/swamped.json"), 1u);
    EXPECT_EQ(Asked("/g/d/1.png"), 1u);
    EXPECT_EQ(Asked("/g/d/2.png"), 1u);
}

// A redirected API is followed to an address the page may ask, and never to one outside the page scope
// or refused by robots.txt; a redirection loop ends after a few hops.
TEST_F(ScriptFetchCrawl, RedirectedApisAreFollowedWithinScopeAndRobots)
{
    server.Route("/g/index.html", TextReply(R"(<html><body><script>
        function add(src) { const img = document.createElement('img'); img.src = src; document.body.appendChild(img); }
        fetch('moved.json').then(r => r.json()).then(paths => paths.forEach(add));
        fetch('away.json').then(r => r.json()).then(paths => paths.forEach(add), () => add('d/1.png'));
        fetch('hidden.json').then(r => r.json()).then(paths => paths.forEach(add), () => add('d/2.png'));
        fetch('loop.json').then(r => r.json()).then(paths => paths.forEach(add), () => add('d/3.png'));
        </script></body></html>)"));
    server.Route("/g/moved.json", RedirectReply(302, "listed.json"));
    server.Route("/g/listed.json", TextReply(JsonList(Paths("f", 1, 2)), "application/json"));
    server.Route("/g/away.json", RedirectReply(301, server.Url("/other/list.json")));
    server.Route("/other/list.json", TextReply(JsonList(Paths("x", 1, 1)), "application/json"));
    server.Route("/g/hidden.json", RedirectReply(307, "/g/private/list.json"));
    server.Route("/g/private/list.json", TextReply(JsonList(Paths("x", 2, 1)), "application/json"));
    server.Route("/g/loop.json", RedirectReply(302, "loop.json"));

    EXPECT_EQ(Crawl("/g/index.html").size(), 5u);
    EXPECT_EQ(Asked("/g/listed.json"), 1u);
    EXPECT_EQ(Asked("/other/list.json"), 0u);
    EXPECT_EQ(Asked("/g/private/list.json"), 0u);
    EXPECT_EQ(Asked("/g/loop.json"), 6u);
    for (const char* path : {"/g/f/1.png", "/g/f/2.png", "/g/d/1.png", "/g/d/2.png", "/g/d/3.png"})
        EXPECT_EQ(Asked(path), 1u) << path;
}
} // namespace
