#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/json_string_reader.h"
#include "analysis/page_analysis.h"

using namespace fotorake;

// A page's inline data blocks are outside input. The reader must never crash, recurse past its depth
// bound or read past the bytes; every string it hands out lies within what it was given, and the data
// block pass offers only addresses that resolved.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t visitedBytes = 0;
    (void)ReadJsonStrings(bytes, [&](const JsonStringValue& value) { visitedBytes += value.text.size(); });
    // A string's decoded UTF-8 is never longer than its escaped JSON form.
    if (visitedBytes > size)
        __builtin_trap();

    std::string page = "<script type=\"application/json\">";
    page.append(bytes);
    page += "</script>";
    LinkList links;
    PageAnalysis analyst;
    analyst.SetLinkSinks(nullptr, nullptr, nullptr);
    analyst.SetDataLinkSink(&links);
    analyst.SetExtendedLinks(true);
    (void)analyst.Analyse(page, "http://h/d/p.html", {}, 1, 0, 0);
    for (const LinkRecord& link : links.links)
    {
        if (!link.url.starts_with("http://") && !link.url.starts_with("https://") && !link.url.starts_with("ftp://"))
            __builtin_trap();
    }
    return 0;
}
