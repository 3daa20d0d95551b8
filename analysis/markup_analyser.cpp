/*
 * Adapts the markup parser to the page-analyser interface. Attach sends its links to the sink and
 * switches script support off, and Analyse passes each page to ParsePage.
 */
#include "analysis/markup_analyser.h"

void MarkupAnalyser::Attach(LinkSink& links, ScriptFetcher& /*fetcher*/)
{
    parser_.linkSink = &links;
    parser_.transfer = nullptr;
    parser_.scriptSupport = 0;
}

int MarkupAnalyser::Analyse(std::span<char> page, std::string_view pageUrl, std::string_view text, int taskId,
                            int level, bool /*scripts*/)
{
    return parser_.ParsePage(page, pageUrl, text, taskId, level);
}
