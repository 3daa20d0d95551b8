#pragma once

#include <span>
#include <string_view>

class LinkSink;
class ScriptFetcher;

// A download worker's page analysis: finds the links of one page body (its markup, and its scripts
// when the task allows them) and offers them to the link store. One per worker, used on that worker's
// thread only.
class PageAnalyser
{
public:
    virtual ~PageAnalyser() = default;

    // Where found links go and how external scripts are fetched; set by the worker when it starts.
    virtual void Attach(LinkSink& links, ScriptFetcher& fetcher) = 0;
    // Analyses a page received from pageUrl, which the link with `text`, `taskId` and `level` led to.
    // The body is edited in place. 1 when analysed, 0 when an error ended the analysis.
    virtual int Analyse(std::span<char> page, std::string_view pageUrl, std::string_view text, int taskId, int level,
                        bool scripts) = 0;
};
