#include "engine/transfer_script_fetcher.h"

#include "engine/engine_result.h"
#include "engine/transfer.h"

int TransferScriptFetcher::Connect(const std::string& url, const std::string& referrer)
{
    if (allowed_ && !allowed_(url))
        return kEngineRobotsRefused;
    std::string target = url;
    return transfer_.Connect(target, referrer);
}

int TransferScriptFetcher::FetchToMemory(std::span<char> buffer)
{
    return static_cast<int>(transfer_.FetchToMemory(buffer, {}));
}

std::vector<FetchedText> TransferScriptFetcher::FetchAll(const std::vector<std::string>& urls,
                                                         const std::string& referrer, std::size_t maxBytes)
{
    std::vector<FetchedText> results(urls.size());
    std::vector<std::string> asked;
    std::vector<std::size_t> askedIndex;
    for (std::size_t i = 0; i < urls.size(); ++i)
    {
        if (allowed_ && !allowed_(urls[i]))
            continue;
        asked.push_back(urls[i]);
        askedIndex.push_back(i);
    }
    if (asked.empty())
        return results;
    std::vector<CurlClient::Fetched> fetched = transfer_.FetchAllToMemory(asked, referrer, maxBytes, deadline_);
    for (std::size_t i = 0; i < fetched.size(); ++i)
    {
        FetchedText& result = results[askedIndex[i]];
        // An address that was never answered is tried again when a later page names it.
        result.requested = fetched[i].outcome == CurlClient::Outcome::Ok;
        result.body = std::move(fetched[i].body);
    }
    return results;
}
