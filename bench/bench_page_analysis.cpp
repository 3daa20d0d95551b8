/*
 * Times the page scanner, the full markup analysis with and without the extended link pass, that
 * pass's share of the scanner's time, link resolution alone, libxml2's parse and walk with and
 * without resolving, and the script rewriter. Four generated pages of 100 KB, 150 KB, 200 KB and
 * 262,143 bytes are built once from fixed seeds and shared by every benchmark, and each round goes
 * through all four. CountingSink collects the links the parsers hand out, and its totals divided
 * by rounds times four give links per page. Throughput is the pages' total size times the rounds.
 */
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include "analysis/extended_link_pass.h"
#include "analysis/markup_parser.h"
#include "analysis/offered_urls.h"
#include "analysis/page_analysis.h"
#include "analysis/page_parser.h"
#include "analysis/script_rewriter.h"

using namespace fotorake;

// Page analysis against libxml2's HTML parser on the same generated pages: ours scans the raw bytes,
// resolves every link and builds the scripted document; libxml2 builds a tree that is then walked for
// the links of a, area, img and frame elements.

namespace
{
// Every link in every benchmark is resolved against this page address.
const char* const kPageUrl = "http://www.example.com/gallery/index.html";

// A gallery page as crawled sites serve them: navigation, thumbnail tables, text, forms, image maps,
// inline scripts with navigations and dialogs, handlers, comments.
std::string MakePage(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    // Draws from the one generator, so the order of calls fixes the page for a given seed;
    // number(50) gives a value from 0 to 49 as text.
    const auto number = [&](int limit) { return std::to_string(random() % static_cast<unsigned>(limit)); };
    std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html>\r\n<head>\r\n"
                       "<title>Picture gallery page " +
                       number(1000) +
                       "</title>\r\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
                       "<link rel=\"stylesheet\" href=\"/css/site.css\">\r\n"
                       "<script language=\"JavaScript\" src=\"/js/menu.js\"></script>\r\n"
                       "<script language=\"JavaScript\">\r\n<!--\r\nfunction go(n) {\r\n"
                       "  if (confirm(\"Open picture \" + n + \"?\")) location.href = \"view.cgi?id=\" + n;\r\n}\r\n"
                       "function pop(u) { window.open(u, \"pic\", \"width=640,height=480\"); }\r\n// -->\r\n"
                       "</script>\r\n</head>\r\n<body background=\"/img/bg.gif\" bgcolor=\"#ffffff\">\r\n";
    int block = 0;
    while (page.size() < size)
    {
        // Blocks cycle through six kinds in turn (navigation, thumbnails, text, form, image map,
        // script) until the page reaches its size; only the header precedes the first one.
        switch (block++ % 6)
        {
        case 0:
            page += "<table class=\"nav\"><tr>\r\n";
            for (int i = 0; i < 12; ++i)
                page += "<td><a href=\"/section" + number(50) + "/page" + number(400) +
                        ".html\" class=\"nav\">Section " + number(50) + "</a></td>\r\n";
            page += "</tr></table>\r\n";
            break;
        case 1:
            page += "<table cellpadding=\"4\" cellspacing=\"0\" border=\"0\">\r\n";
            for (int row = 0; row < 5; ++row)
            {
                page += "<tr>\r\n";
                for (int column = 0; column < 4; ++column)
                {
                    const std::string id = number(100000);
                    page += "  <td align=\"center\"><a href=\"photos/p" + id + ".html\" onclick=\"pop('big/b" + id +
                            ".jpg'); return false;\"><img src=\"thumbs/t" + id +
                            ".jpg\" width=\"100\" height=\"80\" border=\"0\" alt=\"Photo " + id +
                            "\"></a><br>\r\n  <font size=\"-1\">Photo " + id + "</font></td>\r\n";
                }
                page += "</tr>\r\n";
            }
            page += "</table>\r\n";
            break;
        case 2:
            page += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt "
                    "ut labore et dolore magna aliqua. <b>Ut enim</b> ad minim veniam, quis nostrud exercitation "
                    "ullamco laboris nisi ut aliquip ex ea commodo consequat. See <a href=\"http://other" +
                    number(20) + ".example.org/pics/" + number(900) +
                    "/\">the friends' pictures</a> and <a href=\"javascript:go(" + number(900) +
                    ")\">this one</a>.</p>\r\n<!-- ad slot " + number(9) + " -->\r\n";
            break;
        case 3:
            page += "<form action=\"/cgi-bin/search.cgi\" method=\"get\" name=\"f" + number(99) +
                    "\">\r\n<input type=\"text\" name=\"q\" size=\"20\">\r\n<select name=\"cat\" "
                    "onchange=\"location.href=this.options[this.selectedIndex].value\">\r\n";
            for (int i = 0; i < 8; ++i)
                page += "<option value=\"/cat/" + number(100) + ".html\">Category " + number(100) + "</option>\r\n";
            page += "</select>\r\n<input type=\"submit\" value=\"Search\" onclick=\"return check(this.form)\">\r\n"
                    "</form>\r\n";
            break;
        case 4:
            page += "<map name=\"m" + number(99) + "\">\r\n";
            for (int i = 0; i < 4; ++i)
                page += "<area shape=\"rect\" coords=\"0,0,50,50\" href=\"/area/" + number(300) +
                        ".html\" alt=\"Area\">\r\n";
            page += "</map>\r\n<img src=\"/img/map" + number(99) + ".gif\" usemap=\"#m\" lowsrc=\"/img/low.gif\">\r\n";
            break;
        case 5:
            page += "<script language=\"JavaScript\">\r\nvar counter" + number(999) + " = " + number(999) +
                    ";\r\ndocument.write('<a href=\"/more/" + number(500) +
                    ".html\">More</a>');\r\nif (counter > 3) { window.status = \"done\"; }\r\n"
                    "/* keep the list short */\r\n</script>\r\n";
            break;
        }
    }
    // The last block usually overshoots, and resize cuts the page to exactly size, which can end
    // it inside a tag or an attribute.
    page.resize(size);
    return page;
}

const std::vector<std::string>& Pages()
{
    // Static, so the pages are generated on the first call only and every later benchmark times
    // the same bytes.
    static const std::vector<std::string> pages = {MakePage(100 * 1024, 1), MakePage(150 * 1024, 2),
                                                   MakePage(200 * 1024, 3), MakePage(262143, 4)};
    return pages;
}

// The sum of the four sizes: 102,400 + 153,600 + 204,800 + 262,143 = 722,943 bytes per round.
std::int64_t TotalBytes()
{
    std::int64_t total = 0;
    for (const std::string& page : Pages())
        total += static_cast<std::int64_t>(page.size());
    return total;
}

// Counts the links a parser hands it and sums their address lengths, keeping no link, so a sink's
// cost stays small next to the parsing.
class CountingSink : public LinkSink
{
public:
    void AddLink(LinkRecord& link) override
    {
        ++count;
        bytes += link.url.size();
    }
    std::size_t count = 0;
    std::size_t bytes = 0;
};

void BM_ParsePage(benchmark::State& state)
{
    MarkupParser parser;
    CountingSink sink;
    parser.linkSink = &sink;
    std::vector<char> buffer;
    for (auto _ : state)
    {
        for (const std::string& page : Pages())
        {
            // The parser edits the page in place, so each round works on a fresh copy.
            buffer.assign(page.begin(), page.end());
            benchmark::DoNotOptimize(parser.ParsePage(buffer, kPageUrl, {}, 1, 0));
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes());
    // The count accumulates over every round, so it is divided by rounds times the four pages.
    state.counters["links/page"] =
        static_cast<double>(sink.count) / static_cast<double>(state.iterations() * Pages().size());
}
BENCHMARK(BM_ParsePage)->Unit(benchmark::kMillisecond);

// The markup analysis of a worker with and without the extended link pass (page copy, noting the
// markup's links and the pass itself): the difference is what the pass costs.
void AnalyseMarkup(benchmark::State& state, bool extended)
{
    PageAnalysis analyst;
    CountingSink markup;
    CountingSink extendedLinks;
    // The markup's links and the extended pass's links go to separate sinks, with nullptr as the
    // third, so the counter below counts the pass's links alone.
    analyst.SetLinkSinks(&markup, &extendedLinks, nullptr);
    analyst.SetExtendedLinks(extended);
    std::vector<char> buffer;
    for (auto _ : state)
    {
        for (const std::string& page : Pages())
        {
            buffer.assign(page.begin(), page.end());
            // Analyse works on the fresh copy in buffer, as ParsePage does above.
            benchmark::DoNotOptimize(analyst.Analyse(buffer, kPageUrl, {}, 1, 0, 0));
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes());
    state.counters["extended links/page"] =
        static_cast<double>(extendedLinks.count) / static_cast<double>(state.iterations() * Pages().size());
}

void BM_AnalyseMarkupOnly(benchmark::State& state)
{
    AnalyseMarkup(state, false);
}
BENCHMARK(BM_AnalyseMarkupOnly)->Unit(benchmark::kMillisecond);

void BM_AnalyseMarkupAndExtendedLinks(benchmark::State& state)
{
    AnalyseMarkup(state, true);
}
BENCHMARK(BM_AnalyseMarkupAndExtendedLinks)->Unit(benchmark::kMillisecond);

// The extended link pass's time as a share of the markup scanner's, both timed on every page in turn as
// the analysis runs them: a machine whose speed drifts during the run moves both alike, which the
// difference of the two benchmarks above cannot promise.
void BM_ExtendedPassShareOfScanner(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    MarkupParser parser;
    ExtendedLinkPass pass;
    OfferedUrls offered;
    CountingSink markup;
    CountingSink extended;
    parser.linkSink = &markup;
    parser.SetScriptSupport(0); // as BM_AnalyseMarkup runs it
    pass.linkSink = &extended;
    std::vector<char> buffer;
    Clock::duration passTime{};
    Clock::duration scannerTime{};
    for (auto _ : state)
    {
        for (const std::string& page : Pages())
        {
            // Only the scanner gets the copy; the pass reads the unchanged page string.
            buffer.assign(page.begin(), page.end());
            // The pass is timed in two pieces around the scan: reading the page and noting the
            // links it expects before, offering them after. The scanner's time is the gap between
            // read and scanned.
            const Clock::time_point start = Clock::now();
            pass.ReadPage(page, kPageUrl, 1, 0);
            // Cleared for each page, so links expected on an earlier page do not carry into this
            // one.
            offered.Clear();
            pass.ExpectLinks(offered);
            const Clock::time_point read = Clock::now();
            benchmark::DoNotOptimize(parser.ParsePage(buffer, kPageUrl, {}, 1, 0));
            const Clock::time_point scanned = Clock::now();
            pass.OfferLinks(parser.PageTitle(), offered);
            passTime += (read - start) + (Clock::now() - scanned);
            scannerTime += scanned - read;
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes());
    // For example, 3 ms of pass time against 60 ms of scanning over the same rounds gives 5.
    state.counters["pass % of scanner"] =
        100.0 * std::chrono::duration<double>(passTime).count() / std::chrono::duration<double>(scannerTime).count();
}
BENCHMARK(BM_ExtendedPassShareOfScanner)->Unit(benchmark::kMillisecond);

// The link values the pages carry (href and src), as the scanner hands them to the resolver.
std::vector<std::string> PageLinkValues()
{
    // Found by plain text search, not parsing, so values inside scripts and handlers count too. A
    // value without a closing quote is dropped, and searching again from at + 1 always moves on.
    std::vector<std::string> values;
    for (const std::string& page : Pages())
    {
        for (const std::string_view attribute : {"href=\"", "src=\""})
        {
            for (std::size_t at = page.find(attribute); at != std::string::npos; at = page.find(attribute, at + 1))
            {
                const std::size_t start = at + attribute.size();
                const std::size_t end = page.find('"', start);
                if (end != std::string::npos)
                    values.push_back(page.substr(start, end - start));
            }
        }
    }
    return values;
}

// Resolving one link against its page, alone: the share of the scan that reading addresses costs.
void BM_ResolveLink(benchmark::State& state)
{
    const std::vector<std::string> values = PageLinkValues();
    PageParser resolver;
    resolver.pageUrl = kPageUrl;
    std::size_t resolved = 0;
    for (auto _ : state)
    {
        for (const std::string& value : values)
            resolved += resolver.MakeAbsoluteUrl(value) != nullptr ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
    state.counters["resolved %"] =
        100.0 * static_cast<double>(resolved) / static_cast<double>(state.iterations() * values.size());
}
BENCHMARK(BM_ResolveLink)->Unit(benchmark::kMicrosecond);

bool IsElement(const xmlNode* node, const char* name)
{
    // A case-insensitive comparison, so A and IMG match as well as a and img.
    return xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Walks siblings in a loop and descends into each node's children by recursion, so the depth of
// recursion follows the depth of the tree. For a and area the href is read, for img and frame the
// src.
void CollectLinks(const xmlNode* node, const xmlChar* base, bool resolve, CountingSink& sink)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type == XML_ELEMENT_NODE)
        {
            const char* attribute = nullptr;
            if (IsElement(node, "a") || IsElement(node, "area"))
                attribute = "href";
            else if (IsElement(node, "img") || IsElement(node, "frame"))
                attribute = "src";
            if (attribute != nullptr)
            {
                xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute));
                if (value != nullptr)
                {
                    LinkRecord link;
                    // With resolve, xmlBuildURI joins the value to the page address. When it gives
                    // null, the raw value is kept, so the link is still counted.
                    xmlChar* absolute = resolve ? xmlBuildURI(value, base) : nullptr;
                    link.url = reinterpret_cast<const char*>(absolute != nullptr ? absolute : value);
                    sink.AddLink(link);
                    // Both strings are freed only after link.url holds its own copy of the text.
                    xmlFree(absolute);
                    xmlFree(value);
                }
            }
        }
        CollectLinks(node->children, base, resolve, sink);
    }
}

void LibXml2Walk(benchmark::State& state, bool resolve)
{
    CountingSink sink;
    const auto* base = reinterpret_cast<const xmlChar*>(kPageUrl);
    for (auto _ : state)
    {
        for (const std::string& page : Pages())
        {
            // Recover, no-error and no-warning let malformed markup parse without complaint, and
            // NONET keeps the parser off the network. Each page builds a new tree that is freed
            // after the walk, so building and freeing are both timed.
            htmlDocPtr document =
                htmlReadMemory(page.data(), static_cast<int>(page.size()), kPageUrl, nullptr,
                               HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
            CollectLinks(xmlDocGetRootElement(document), base, resolve, sink);
            xmlFreeDoc(document);
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes());
    state.counters["links/page"] =
        static_cast<double>(sink.count) / static_cast<double>(state.iterations() * Pages().size());
}

void BM_LibXml2Walk(benchmark::State& state)
{
    LibXml2Walk(state, false);
}
BENCHMARK(BM_LibXml2Walk)->Unit(benchmark::kMillisecond);

void BM_LibXml2WalkResolved(benchmark::State& state)
{
    LibXml2Walk(state, true);
}
BENCHMARK(BM_LibXml2WalkResolved)->Unit(benchmark::kMillisecond);

// Script text as pages carry it: functions, navigations, dialogs, comments, strings.
std::string MakeScript(std::size_t size)
{
    // A fixed seed, so every run rewrites the same script.
    std::mt19937 random(7);
    const auto number = [&](int limit) { return std::to_string(random() % static_cast<unsigned>(limit)); };
    std::string script;
    while (script.size() < size)
    {
        script += "function show" + number(9999) +
                  "(id, name) {\r\n  var url = \"/pics/\" + id + \".html\";\r\n"
                  "  if (id > " +
                  number(500) +
                  ") {\r\n    location.href = url;\r\n  } else {\r\n"
                  "    window.open(url, \"win\", \"width=\" + (w + 20) + \",height=\" + h);\r\n  }\r\n"
                  "  // count the visit\r\n  visits[id] = (visits[id] || 0) + 1;\r\n"
                  "  if (!confirm('Leave?')) return false;\r\n  document.write('<img src=\"t' + id + '.jpg\">');\r\n"
                  "  x = a ? b : c; /* ternary */\r\n}\r\n";
    }
    // Cut to exactly size, which can end the script mid-statement.
    script.resize(size);
    return script;
}

void BM_RewriteScript(benchmark::State& state)
{
    const std::string script = MakeScript(256 * 1024);
    // The work buffer is sized as the markup parser's and allocated once, outside the timed loop.
    std::vector<char> workBuffer(MarkupParser::kWorkBufferBytes);
    // The same 256 KB script is rewritten on every round, and throughput counts its whole length
    // each time.
    for (auto _ : state)
        benchmark::DoNotOptimize(RewriteScript(script, workBuffer));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(BM_RewriteScript)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
