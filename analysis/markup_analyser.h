#pragma once

#include "analysis/html_parser.h"
#include "engine/page_analyser.h"

// Page analysis from the markup alone, for runs without the script sandbox: the links that tags carry.
// External scripts are not fetched, since nothing would run them.
class MarkupAnalyser final : public PageAnalyser
{
public:
    void Attach(LinkSink& links, ScriptFetcher& fetcher) override;
    int Analyse(std::span<char> page, std::string_view pageUrl, std::string_view text, int taskId, int level,
                bool scripts) override;

private:
    CHtmlParser parser_;
};
