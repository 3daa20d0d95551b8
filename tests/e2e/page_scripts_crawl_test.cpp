// Page analysis through the built fotorake-cli: what pages write in their attributes and handlers
// becomes requests to a real server, and the script helpers that run during a crawl are confined.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"
#include "tests/support/wait_for.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

// The common ways a page links by handler, each to its own page; a handler that only returns leads
// nowhere.
const std::string kHandlerPage =
    "<html><head><title>Handlers</title><script>var c = true;\n"
    "function go() { location.href = 'h6.html'; }</script></head><body>\n"
    "<a href=\"#\" onclick=\"location.href='h1.html'; return false;\">One</a>\n"
    "<a href=\"#\" onclick=\"window.location = 'h2.html'; return false\">Two</a>\n"
    "<a href=\"#\" onclick=\"if (c) { location.href = 'h3.html'; } return false;\">Three</a>\n"
    "<a href=\"#\" onclick=\"location.assign('h4.html'); return false;\">Four</a>\n"
    "<input type=\"button\" value=\"Five\" onclick=\"location.href='h5.html'; return false;\">\n"
    "<input type=\"button\" value=\"Seven\" onclick=\"location.assign('h7.html'); return false;\">\n"
    "<a href=\"javascript:go(); return false;\">Six</a>\n"
    "<a href=\"#\" onclick=\"return false;\">Nothing</a>\n"
    "<a href=\"plain.html\">Plain</a>\n"
    "</body></html>\n";
const std::set<std::string> kHandlerTargets = {"/h1.html", "/h2.html", "/h3.html", "/h4.html",
                                               "/h5.html", "/h6.html", "/h7.html"};

// Crawls through fotorake-cli with the test server's requests at hand.
class PageScriptsCrawl : public CliFixture
{
protected:
    // Every target the server was asked for, with how often.
    [[nodiscard]] std::multiset<std::string> RequestedTargets() const
    {
        std::multiset<std::string> targets;
        for (const RecordedRequest& request : server.Requests())
            targets.insert(request.target);
        return targets;
    }

    HttpTestServer server;
};

// The script-source URLs that `links` printed (tab-separated, URL first, then source and kind last).
std::multiset<std::string> ScriptUrls(const std::string& table)
{
    std::multiset<std::string> urls;
    std::size_t line = table.find('\n') + 1;
    while (line < table.size())
    {
        const std::size_t end = table.find('\n', line);
        const std::string row = table.substr(line, end - line);
        if (row.find("\tscript\t") != std::string::npos)
            urls.insert(row.substr(0, row.find('\t')));
        line = end + 1;
    }
    return urls;
}

TEST_F(PageScriptsCrawl, EveryHandlerNavigationIsFoundByLinks)
{
    WriteFileBytes(dir / "handlers.html", kHandlerPage);
    const CliResult links = Cli({"links", (dir / "handlers.html").string(), "--page-url", "http://h/handlers.html"});
    ASSERT_EQ(links.exitCode, 0) << links.err;
    const std::multiset<std::string> found = ScriptUrls(links.out);
    // Each navigation once: a rewritten one becomes an anchor, which both walks of the document see; one
    // the sandbox caught as it happened ("location.assign") comes once.
    const std::multiset<std::string> expected = {"http://h/h1.html", "http://h/h1.html", "http://h/h2.html",
                                                 "http://h/h2.html", "http://h/h3.html", "http://h/h3.html",
                                                 "http://h/h4.html", "http://h/h5.html", "http://h/h5.html",
                                                 "http://h/h6.html", "http://h/h6.html", "http://h/h7.html"};
    EXPECT_EQ(found, expected) << links.out;
}

TEST_F(PageScriptsCrawl, EveryHandlerNavigationIsRequestedOnce)
{
    server.Route("/handlers.html", TextReply(kHandlerPage));
    for (const std::string& target : kHandlerTargets)
        server.Route(target, TextReply("<html><body>" + target + "</body></html>"));
    server.Route("/plain.html", TextReply("<html><body>plain</body></html>"));
    const CliResult crawl = Cli({"crawl", server.Url("/handlers.html"), "--out", project, "--levels", "1"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;

    std::multiset<std::string> expected(kHandlerTargets.begin(), kHandlerTargets.end());
    expected.insert({"/robots.txt", "/handlers.html", "/plain.html"});
    EXPECT_EQ(RequestedTargets(), expected);
}

TEST_F(PageScriptsCrawl, RequestsCarryDecodedCharacterReferences)
{
    const std::string page = "<html><body>\n"
                             "<a href=\"/q.html?x=1&amp;y=2\">amp</a>\n"
                             "<a href=\"/q.html?x=3&#38;y=4\">decimal</a>\n"
                             "<frame src=\"/q.html?x=5&#x26;y=6\">\n"
                             "<area href=\"/q.html?x=7&amp;y=8\">\n"
                             "<a href=\"/q.html?x=&quot;11&quot;\">quote</a>\n"
                             "<img src=\"/p.png?a=1&amp;b=2\">\n"
                             "<script src=\"/s.js?a=1&#x26;b=2\"></script>\n"
                             "<a href=\"#\" onclick=\"location.href='/q.html?x=9&amp;y=10'; return false;\">h</a>\n"
                             "</body></html>\n";
    server.Route("/index.html", TextReply(page));
    server.Route("/q.html", TextReply("<html></html>"));
    server.Route("/p.png", TextReply(MakePng(40, 30, 2, 8).bytes, "image/png"));
    server.Route("/s.js", TextReply("var fromFile = 1;", "application/javascript"));
    const CliResult crawl = Cli({"crawl", server.Url("/index.html"), "--out", project, "--levels", "1"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;

    // A quote in a query goes out encoded, as browsers send it.
    const std::multiset<std::string> expected = {
        "/robots.txt",     "/index.html",      "/q.html?x=1&y=2",    "/q.html?x=3&y=4", "/q.html?x=5&y=6",
        "/q.html?x=7&y=8", "/q.html?x=9&y=10", "/q.html?x=%2211%22", "/p.png?a=1&b=2",  "/s.js?a=1&b=2"};
    EXPECT_EQ(RequestedTargets(), expected);
}

// The fotorake-scriptbox processes whose parent is a child of this test (the CLI it started).
std::vector<pid_t> ScriptHelpersOfOurCli()
{
    const auto parentOf = [](const std::filesystem::path& proc) -> pid_t
    {
        std::ifstream stat(proc / "stat");
        std::string text;
        std::getline(stat, text);
        const std::size_t close = text.rfind(')');
        return close == std::string::npos ? -1 : static_cast<pid_t>(std::atoi(text.c_str() + close + 4));
    };
    std::vector<pid_t> helpers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
    {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != "fotorake-script")
            continue;
        const pid_t cli = parentOf(entry.path());
        if (cli > 0 && parentOf(std::filesystem::path("/proc") / std::to_string(cli)) == getpid())
            helpers.push_back(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
    }
    return helpers;
}

std::string StatusLine(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.starts_with(field + ":"))
            return line;
    }
    return {};
}

TEST_F(PageScriptsCrawl, ScriptHelpersRunUnderTheCallFilter)
{
    // Script pages whose links lead to pictures slow enough that the helpers are still there to be looked at.
    std::string index = "<html><body>";
    for (int i = 0; i < 4; ++i)
    {
        const std::string page = std::to_string(i) + ".html";
        server.Route("/s" + page, TextReply("<script>document.write('<a href=x" + page + ">x</a>');</script>"));
        std::string pictures = "<html><body>";
        for (int k = 0; k < 3; ++k)
        {
            const std::string path = "/slow" + std::to_string(i * 3 + k) + ".png";
            const std::string bytes = MakePng(30 + i * 3 + k, 20, 2, 8).bytes;
            CannedReply picture = TextReply(bytes, "image/png");
            picture.pieceSize = bytes.size() / 4 + 1;
            picture.pieceDelay = 200ms;
            server.Route(path, picture);
            pictures += "<img src=\"" + path + "\">";
        }
        server.Route("/x" + page, TextReply(pictures + "</body></html>"));
        index += "<a href=\"/s" + page + "\">s</a>";
    }
    server.Route("/index.html", TextReply(index + "<script>var n = 1;</script></body></html>"));

    CliProcess crawl(
        InFolder({"crawl", server.Url("/index.html"), "--out", project, "--levels", "3", "--connections", "3"}));
    // Once a scripted page's links are asked for, its helper has run it.
    if (!WaitFor([&] { return RequestedTargets().count("/x0.html") != 0; }, 30s))
    {
        const CliResult failed = crawl.Wait();
        FAIL() << ::testing::PrintToString(RequestedTargets()) << failed.err;
    }
    const std::vector<pid_t> helpers = ScriptHelpersOfOurCli();
    ASSERT_FALSE(helpers.empty());
    for (const pid_t helper : helpers)
    {
        // A helper may still be starting; it installs its filter before it takes a document.
        (void)WaitFor([&] { return StatusLine(helper, "Seccomp") != "Seccomp:\t0"; }, 10s);
        const std::string seccomp = StatusLine(helper, "Seccomp");
        if (seccomp.empty())
            continue; // ended meanwhile
        EXPECT_EQ(seccomp, "Seccomp:\t2") << helper;
        EXPECT_EQ(StatusLine(helper, "NoNewPrivs"), "NoNewPrivs:\t1") << helper;
    }
    const CliResult result = crawl.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("forbidden system call"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("without the system-call filter"), std::string::npos) << result.err;
}
} // namespace
