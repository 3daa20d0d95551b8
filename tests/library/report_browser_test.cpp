/*
 * Checks the HTML error report in real browsers. A 60-row log is written through ErrorLog, and
 * WriteReport turns it into Report.htm. For Chromium, a driver script is appended that pages,
 * sorts and records what it saw in a pre element; the test reads that element back out of the
 * dumped DOM and compares its key=value lines. A second test dumps the report through w3m, which
 * runs no scripts, to check that every row is present as text.
 */
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/error_log.h"
#include "library/project_report.h"
#include "model/project_records.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kW3m = "/usr/bin/w3m";

// A fixed time for the log's time column, so the log is the same on every run.
std::time_t FixedClock()
{
    return 1'700'000'000;
}

// A log of 60 rows: 56 plain ones with distinct URLs and 4 hostile ones.
void WriteLog(const std::filesystem::path& file)
{
    ErrorLog log(FixedClock);
    ASSERT_TRUE(log.OpenLog(file));
    auto add = [&log](std::string url, std::string referrer, std::int32_t level)
    {
        LinkRecord link;
        link.url = std::move(url);
        link.referrer = std::move(referrer);
        link.level = level;
        ASSERT_TRUE(log.LogError(link, 404));
    };
    for (int i = 0; i < 56; ++i)
    {
        char url[64];
        // Names run from p10 to p65, all two digits, so sorting by URL text keeps numeric order
        // and the pages start at p10, p35 and p60.
        std::snprintf(url, sizeof url, "http://h/p%02d.jpg", 10 + i);
        // Levels cycle from 0 to 3, so p10 has level 0, the lowest in the log.
        add(url, "https://h/", i % 4);
    }
    // The four hostile rows follow the plain ones and end the third page. Each holds markup, a
    // quote or a script address that must show as text and never run or become a link.
    add("http://h/a\"b,c.jpg", "http://h/", 1);
    add("http://h/<script>document.body.setAttribute('data-pwned','1')</script>.jpg", "", 2);
    add("javascript:document.body.setAttribute('data-pwned','2')", "JavaScript:void(0)", 3);
    add("http://h/z.jpg", "<img src=x onerror=\"document.body.setAttribute('data-pwned','3')\">", 3);
    log.CloseLog();
}

// Drives the page as a user would and leaves what it saw in <pre id="testresult">.
constexpr std::string_view kDriver = R"html(<script>
(function () {
  var out = [];
  var body = document.getElementById("tbltaskitems").tBodies[0];
  function seen(label) {
    out.push(label + "=" + body.rows.length + ":" + (body.rows.length ? body.rows[0].cells[0].textContent : ""));
  }
  function press(title) {
    var buttons = document.getElementsByTagName("button");
    for (var i = 0; i < buttons.length; i++) if (buttons[i].title == title) buttons[i].click();
  }
  function header(name) {
    var cells = document.getElementsByTagName("th");
    for (var i = 0; i < cells.length; i++) if (cells[i].textContent == name) cells[i].click();
  }
  seen("start"); press("Next Page"); seen("next"); press("Next Page"); seen("next2"); press("Next Page");
  seen("next3"); press("Previous Page"); seen("previous"); press("First Page"); seen("first");
  press("Last Page"); seen("last");
  header("URL"); seen("urlUp"); header("URL"); seen("urlDown"); header("Level"); seen("levelUp");
  out.push("count=" + document.getElementById("numofitems").textContent);
  out.push("pwned=" + (document.body.getAttribute("data-pwned") || "none"));
  var hostile = 0, protocols = {};
  press("First Page");
  for (var page = 0; page < 3; page++, press("Next Page")) {
    var cells = body.getElementsByTagName("td");
    for (var i = 0; i < cells.length; i++) if (cells[i].textContent.indexOf("data-pwned") >= 0) hostile++;
    var links = document.getElementsByTagName("a");
    for (var i = 0; i < links.length; i++) if (links[i].hasAttribute("href")) protocols[links[i].protocol] = 1;
  }
  out.push("hostileCells=" + hostile);
  out.push("protocols=" + Object.keys(protocols).sort().join(","));
  var pre = document.createElement("pre");
  pre.id = "testresult";
  pre.textContent = out.join("\n");
  document.body.appendChild(pre);
})();
</script>
)html";

// What a program prints, read whole.
std::string Output(const std::string& command)
{
    // pclose as the deleter closes the pipe on every return; if popen fails, the pointer is null
    // and the text stays empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        text += buffer;
    return text;
}

std::string RunChromium(const TempDir& dir, const std::filesystem::path& page)
{
    // timeout bounds a hung browser, and the profile lives in the temporary folder. The virtual
    // time budget lets the page's scripts and the driver finish before --dump-dom prints the
    // serialised DOM.
    const std::string command = std::string("timeout 120 ") + kChromium +
                                " --headless --no-sandbox --disable-gpu --disable-background-networking"
                                " --disable-component-update --disable-sync --no-first-run --user-data-dir=" +
                                (dir / "profile").string() + " --virtual-time-budget=5000 --dump-dom file://" +
                                page.string() + " 2>/dev/null";
    return Output(command);
}

// The text of a serialised text node.
std::string Unescaped(std::string text)
{
    // &amp; is decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
    const std::pair<std::string_view, std::string_view> references[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [reference, character] : references)
    {
        for (std::size_t at = text.find(reference); at != std::string::npos; at = text.find(reference, at + 1))
            text.replace(at, reference.size(), character);
    }
    return text;
}

std::map<std::string, std::string> Results(const std::string& dom)
{
    std::map<std::string, std::string> results;
    // If the start marker is missing, searching from npos also gives npos, and the map comes back
    // empty.
    const std::size_t start = dom.find("<pre id=\"testresult\">");
    const std::size_t end = dom.find("</pre>", start);
    if (start == std::string::npos || end == std::string::npos)
        return results;
    // 21 is the length of the opening tag searched for above.
    const std::string text = Unescaped(dom.substr(start + 21, end - start - 21));
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::string line = text.substr(at, lineEnd - at);
        const std::size_t equals = line.find('=');
        // Lines without "=" are skipped; only the first "=" splits, so a value may contain more.
        if (equals != std::string::npos)
            results[line.substr(0, equals)] = line.substr(equals + 1);
        at = lineEnd + 1;
    }
    return results;
}
} // namespace

TEST(ReportInBrowser, ShowsPagesSortsAndRunsNothingFromTheLog)
{
    ASSERT_TRUE(std::filesystem::exists(kChromium)) << "chromium is missing: run scripts/install-deps --tests";
    TempDir dir;
    WriteLog(dir / "Project.log");
    ProjectRecords project;
    project.NewProject();
    // 1 means the report was written, with its rows taken from the Project.log in the same folder.
    ASSERT_EQ(WriteReport(project, dir.Path()), 1);
    const std::filesystem::path driven = dir / "driven.htm";
    // The driver goes after the page's own markup, so it runs once the page has built its table.
    WriteFileBytes(driven, ReadFileBytes(dir / "Report.htm") + std::string(kDriver));

    const std::string dom = RunChromium(dir, driven);
    const auto results = Results(dom);
    ASSERT_FALSE(results.empty()) << dom;
    // Pages hold 25 rows, so the third page starts at p60, and one more Next Page stays there. "<"
    // sorts before letters, so the script URL leads ascending URL order; the javascript: address,
    // with "j" after "h", leads descending order. Three log values contain data-pwned as cell
    // text.
    const std::map<std::string, std::string> expected = {
        {"start", "25:http://h/p10.jpg"},
        {"next", "25:http://h/p35.jpg"},
        {"next2", "10:http://h/p60.jpg"},
        {"next3", "10:http://h/p60.jpg"},
        {"previous", "25:http://h/p35.jpg"},
        {"first", "25:http://h/p10.jpg"},
        {"last", "10:http://h/p60.jpg"},
        {"urlUp", "25:http://h/<script>document.body.setAttribute('data-pwned','1')</script>.jpg"},
        {"urlDown", "25:javascript:document.body.setAttribute('data-pwned','2')"},
        {"levelUp", "25:http://h/p10.jpg"},
        {"count", "60"},
        {"protocols", "http:,https:"},
        {"pwned", "none"},
        {"hostileCells", "3"},
    };
    // A key the driver never wrote shows as "(missing)" instead of failing the lookup.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(results.count(key) ? results.at(key) : "(missing)", value) << key;
    // Checks the count in the serialised page itself, apart from the driver's output.
    EXPECT_NE(dom.find("Total number of errors: <span id=\"numofitems\">60</span>"), std::string::npos);
}

// A browser without scripts shows every row of the log as plain text, the hostile ones as text too.
TEST(ReportInTextBrowser, ShowsEveryRowWithoutScripts)
{
    ASSERT_TRUE(std::filesystem::exists(kW3m)) << "w3m is missing: run scripts/install-deps --tests";
    TempDir dir;
    WriteLog(dir / "Project.log");
    ProjectRecords project;
    project.NewProject();
    ASSERT_EQ(WriteReport(project, dir.Path()), 1);

    // -dump prints the rendered text, -cols 400 keeps rows from wrapping early, and -T text/html
    // reads the file as HTML.
    const std::string text =
        Output(std::string("timeout 60 ") + kW3m + " -dump -cols 400 -T text/html " + (dir / "Report.htm").string());
    // All 56 plain rows must appear, not just the first page of 25.
    for (int i = 10; i < 66; ++i)
        EXPECT_NE(text.find("http://h/p" + std::to_string(i) + ".jpg"), std::string::npos) << i << "\n" << text;
    // Long values wrap inside their cells; their beginnings show that markup in the log stays text.
    EXPECT_NE(text.find("http://h/<script>"), std::string::npos) << text;
    EXPECT_NE(text.find("<img src=x onerror="), std::string::npos) << text;
    EXPECT_NE(text.find("javascript:"), std::string::npos) << text;
    // Text from the page's script must not show up in the dump.
    EXPECT_EQ(text.find("useEmbeddedRows"), std::string::npos) << "no script text is shown";
}
