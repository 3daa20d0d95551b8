#include "analysis/page_analysis.h"

#include <algorithm>
#include <exception>

namespace fotorake
{

namespace
{
// An inherited link text shorter than this says nothing about the page, as the markup scanner has it.
constexpr std::size_t kMinInheritedText = 8;
} // namespace

void PageAnalysis::MarkupRecorder::AddLink(LinkRecord& link)
{
    // Noted before the sink sees it: the link store may normalise the address it is given.
    if (offered != nullptr)
        offered->AddMarkup(link.url);
    if (next != nullptr)
        next->AddLink(link);
}

void PageAnalysis::SetLinkSinks(LinkSink* markup, LinkSink* extended, LinkSink* script)
{
    markupRecorder_.next = markup;
    htmlParser.linkSink = &markupRecorder_;
    extendedPass.linkSink = extended;
    dataBlocks.linkSink = extended;
    scriptParser.linkSink = script;
    scriptParser.fetchLinkSink = script;
}

int PageAnalysis::Analyse(std::span<char> page, std::string_view url, std::string_view inherited, int task, int level,
                          int scriptSupport)
{
    try
    {
        const bool extended = extendedLinks_;
        if (extended)
        {
            // Read before the markup scanner cuts script, form and select bodies out of the page.
            const std::size_t length = std::min(page.size(), MarkupParser::kLargestPageBytes);
            dataBlocks.StartPage(url, task, level);
            extendedPass.ReadPage({page.data(), length}, url, task, level);
            offered_.Clear();
            extendedPass.ExpectLinks(offered_);
        }
        if (scriptSupport != 0 && scriptParser.scriptbox != nullptr)
            pageMarkup_.assign(page.data(), std::min(page.size(), kScriptboxMaxMarkup + 1));
        else
            pageMarkup_.clear();
        markupRecorder_.offered = extended ? &offered_ : nullptr;
        htmlParser.SetScriptSupport(scriptSupport);
        if (htmlParser.ParsePage(page, url, inherited, task, level) == 0)
            return 0;
        if (extended)
        {
            const std::string_view linkText =
                inherited.size() >= kMinInheritedText ? inherited : std::string_view(htmlParser.PageTitle());
            extendedPass.OfferLinks(linkText, offered_);
            dataBlocks.OfferLinks(linkText, offered_);
        }
        if (htmlParser.ScriptDocument().empty() || scriptSupport == 0)
            return 1;
        scriptParser.pageTitle = htmlParser.PageTitle();
        scriptParser.pageMarkup = pageMarkup_;
        return scriptParser.Run(htmlParser.ScriptDocument(), url, inherited, task, level);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

} // namespace fotorake
