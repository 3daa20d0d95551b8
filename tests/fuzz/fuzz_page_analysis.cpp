#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/markup_parser.h"

using namespace fotorake;

namespace
{
// Answers every script request with the same small script, so fetched text takes part in rewriting.
class CannedScripts : public ScriptFetcher
{
public:
    int Connect(const std::string& url, const std::string&) override { return url.size() % 5 == 0 ? 1 : 0; }
    int FetchToMemory(std::span<char> buffer) override
    {
        static const std::string script = "location.href = \"next.html\";\nwindow.open(u, 'w')\n";
        const std::size_t size = std::min(script.size(), buffer.size() - 1);
        std::memcpy(buffer.data(), script.data(), size);
        return static_cast<int>(size);
    }
};

class CheckedLinks : public LinkSink
{
public:
    void AddLink(LinkRecord& link) override
    {
        // Every link comes from this page, one level down, with a URL that fits its buffer.
        if (link.url.size() >= 1024 || link.level != 1 || link.taskId != 3 || link.referrer != pageUrl)
            __builtin_trap();
    }
    std::string pageUrl;
};
} // namespace

// A page is outside input: scanning it must never crash, hang or touch memory outside the page.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> page(data, data + size);
    CannedScripts fetcher;
    CheckedLinks links;
    links.pageUrl = "http://fuzz/d/page.html";
    MarkupParser parser;
    parser.SetScriptFetcher(&fetcher);
    parser.linkSink = &links;
    const int scriptSupport = size % 2 == 0 ? 1 : 0;
    parser.SetScriptSupport(scriptSupport);
    if (parser.ParsePage(page, links.pageUrl, "inherited text", 3, 0) != 1)
        __builtin_trap();
    if (scriptSupport == 0 && !parser.ScriptDocument().empty())
        __builtin_trap();
    return 0;
}
