#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/page_parser.h"
#include "analysis/scriptbox_protocol.h"

namespace fotorake
{

class ScriptboxPool;
class ScriptFetcher;

// Runs a page's scripted document in the script sandbox and offers the links it produced to linkSink:
// the navigations its scripts attempted and the links of the finished document, in the order they
// arrived. What the scripts fetch is fetched by `fetcher`, resolved against the page; the links that
// came only after fetched data, and the fetched addresses that answered with a picture, go to
// fetchLinkSink. Used only on the thread of its worker; the pool is shared.
class ScriptParser : public PageParser
{
public:
    explicit ScriptParser(ScriptboxPool* pool = nullptr) : scriptbox(pool) {}

    // 1 when the document was run and its links offered; 0 without a sandbox or when it gave no answer.
    // Each link is made absolute against the page, gets the entry's text, else the inherited text
    // (kept from 8 bytes on), else the page title, and the level after the page's.
    [[nodiscard]] int Run(std::string_view document, std::string_view url, std::string_view inherited, int task,
                          int pageLevel);

    std::string pageTitle;              // the page's title, set by the caller before each run
    std::string_view pageMarkup;        // the page the scripts run in, set by the caller before each run
    ScriptboxPool* scriptbox = nullptr; // the helpers that run documents; none: Run answers 0
    ScriptFetcher* fetcher = nullptr;   // none: every fetch of the scripts fails as a network error
    LinkSink* fetchLinkSink = nullptr;

private:
    // One round of the scripts' fetches, answered by the fetcher until the page's fetch time is spent.
    [[nodiscard]] std::vector<ScriptboxFetchAnswer> Fetch(const std::vector<ScriptboxFetchRequest>& requests,
                                                          std::chrono::steady_clock::time_point deadline);
    void OfferFetchedPicture(const std::string& url);

    std::vector<std::string> fetchedPictures_;
    int taskId_ = 1;
    int level_ = 0;
};

} // namespace fotorake
