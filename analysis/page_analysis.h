#pragma once

#include <span>
#include <string>
#include <string_view>

#include "analysis/data_block_links.h"
#include "analysis/extended_link_pass.h"
#include "analysis/link_sink.h"
#include "analysis/markup_parser.h"
#include "analysis/offered_urls.h"
#include "analysis/script_parser.h"

namespace fotorake
{

class ScriptboxPool;

// The page analysis of one download worker: the markup parser, then, when switched on, the extended link
// pass and the inline data blocks (both read the page as it came, before the markup parser edited it),
// and, when the task allows
// scripts, the script parser on the page's scripted document. Each offers its links to the sink set on it.
class PageAnalysis
{
public:
    explicit PageAnalysis(ScriptboxPool* scriptbox = nullptr) : scriptParser(scriptbox)
    {
        extendedPass.SetDataBlocks(&dataBlocks);
    }

    // All three offer their links to `sink`.
    void SetLinkSink(LinkSink* sink) { SetLinkSinks(sink, sink, sink); }
    // The links of inline data blocks go to the extended pass's sink unless SetDataLinkSink says otherwise.
    void SetLinkSinks(LinkSink* markup, LinkSink* extended, LinkSink* script);
    void SetDataLinkSink(LinkSink* data) { dataBlocks.linkSink = data; }
    // The links that came of what the scripts fetched go to the scripts' sink unless this says otherwise.
    void SetScriptFetchLinkSink(LinkSink* fetched) { scriptParser.fetchLinkSink = fetched; }
    // Where the page's scripts fetch what they ask for; none: their fetches fail as network errors.
    void SetScriptRequestFetcher(ScriptFetcher* fetcher) { scriptParser.fetcher = fetcher; }
    // Off, the page's links are exactly the markup scanner's and its scripts'.
    void SetExtendedLinks(bool on) { extendedLinks_ = on; }
    // Analyses one page body (edited in place, at most 1 GiB read). 1 when done, 0 when the
    // markup could not be analysed or the scripted document could not be run; the markup's links are
    // offered either way.
    [[nodiscard]] int Analyse(std::span<char> page, std::string_view url, std::string_view inherited, int task,
                              int level, int scriptSupport);

    MarkupParser htmlParser;
    ExtendedLinkPass extendedPass;
    DataBlockLinks dataBlocks;
    ScriptParser scriptParser;

private:
    // Notes the markup's links for the extended pass on their way to the markup's sink.
    class MarkupRecorder final : public LinkSink
    {
    public:
        void AddLink(LinkRecord& link) override;

        LinkSink* next = nullptr;
        OfferedUrls* offered = nullptr; // none: nothing is noted
    };

    bool extendedLinks_ = false;
    // The page as it came, before the markup scanner cut its script, form and select bodies out: the
    // scripts run in it.
    std::string pageMarkup_;
    MarkupRecorder markupRecorder_;
    OfferedUrls offered_;
};

} // namespace fotorake
