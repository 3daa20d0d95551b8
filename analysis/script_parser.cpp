#include "analysis/script_parser.h"

#include "analysis/markup_scanner.h"
#include "analysis/scriptbox_pool.h"

namespace
{
// Inherited text shorter than this says nothing about the page.
constexpr std::size_t kMinInheritedText = 8;

// A URL written in matching quotes loses them: they become spaces, which resolution trims.
std::string Unquoted(std::string url)
{
    if (url.size() >= 2 && (url.front() == '\'' || url.front() == '"') && url.back() == url.front())
        url.front() = url.back() = ' ';
    return url;
}
} // namespace

int ScriptParser::Run(std::string_view document, std::string_view url, std::string_view inherited, int task,
                      int pageLevel)
{
    if (scriptbox == nullptr)
        return 0;
    const auto answer = scriptbox->Analyse(document);
    if (!answer)
        return 0;
    pageUrl = url;
    const std::string inheritedText = inherited.size() >= kMinInheritedText ? std::string(inherited) : std::string();
    for (const ScriptboxEntry& entry : answer->entries)
    {
        LinkRecord link;
        const char* absolute = MakeAbsoluteUrl(Unquoted(entry.url));
        link.url = absolute != nullptr ? absolute : "";
        link.text = entry.text;
        TrimWhiteSpace(link.text);
        if (link.text.empty())
            link.text = inheritedText.empty() ? pageTitle : inheritedText;
        link.postData = entry.postData;
        OfferLink(link, task, pageLevel);
    }
    return 1;
}
