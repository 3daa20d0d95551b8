#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "analysis/page_analysis.h"

using namespace fotorake;

namespace
{
// Answers every style sheet request with the page itself, so that fuzzed text is also read as CSS with
// @import chains that name further sheets.
class PageAsSheets : public ScriptFetcher
{
public:
    int Connect(const std::string& url, const std::string&) override { return url.size() % 7 == 0 ? 1 : 0; }
    int FetchToMemory(std::span<char> buffer) override
    {
        const std::size_t size = std::min(sheet.size(), buffer.size() - 1);
        std::memcpy(buffer.data(), sheet.data(), size);
        return static_cast<int>(size);
    }
    std::string sheet;
};

class CheckedLinks : public LinkSink
{
public:
    void AddLink(LinkRecord& link) override
    {
        // One level down, from this page, a URL that fits its buffer, and never an address twice.
        if (link.url.size() >= 1024 || link.level != 1 || link.taskId != 3 || link.referrer != pageUrl ||
            !urls.insert(link.url).second)
            __builtin_trap();
    }
    std::string pageUrl;
    std::set<std::string> urls;
};
} // namespace

// The extended link pass reads outside input too: it must never crash, hang or offer an address twice,
// and the markup scanner's links must be what they are without it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string pageUrl = "http://fuzz/d/page.html";
    PageAsSheets fetcher;
    fetcher.sheet = text;
    CheckedLinks extended;
    extended.pageUrl = pageUrl;
    LinkList markup;
    PageAnalysis analyst;
    analyst.SetLinkSinks(&markup, &extended, nullptr);
    analyst.SetExtendedLinks(true);
    analyst.extendedPass.SetStylesheetFetcher(&fetcher);
    analyst.extendedPass.SetLargestSrcsetOnly(size % 2 == 1);
    std::vector<char> page(text.begin(), text.end());
    if (analyst.Analyse(page, pageUrl, {}, 3, 0, 0) != 1)
        __builtin_trap();

    MarkupParser alone;
    LinkList markupAlone;
    alone.linkSink = &markupAlone;
    std::vector<char> copy(text.begin(), text.end());
    (void)alone.ParsePage(copy, pageUrl, {}, 3, 0);
    if (markup.links.size() != markupAlone.links.size())
        __builtin_trap();
    for (std::size_t i = 0; i < markup.links.size(); ++i)
    {
        if (markup.links[i].url != markupAlone.links[i].url || markup.links[i].text != markupAlone.links[i].text)
            __builtin_trap();
    }
    for (const LinkRecord& link : markup.links)
    {
        if (extended.urls.count(link.url) != 0)
            __builtin_trap();
    }
    return 0;
}
