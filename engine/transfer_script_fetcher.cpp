#include "engine/transfer_script_fetcher.h"

#include <algorithm>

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

std::vector<ScriptboxFetchAnswer>
TransferScriptFetcher::FetchForScripts(const std::vector<ScriptboxFetchRequest>& requests, const std::string& referrer,
                                       std::size_t maxBytes, std::chrono::steady_clock::time_point deadline)
{
    std::vector<ScriptboxFetchAnswer> answers(requests.size());
    std::vector<CurlClient::Request> asked;
    std::vector<std::size_t> askedIndex;
    for (std::size_t i = 0; i < requests.size(); ++i)
    {
        if (allowed_ && !allowed_(requests[i].url))
            continue;
        CurlClient::Request request;
        request.url = requests[i].url;
        request.method = requests[i].method;
        request.referrer = referrer;
        request.skipPictureBody = true;
        asked.push_back(std::move(request));
        askedIndex.push_back(i);
    }
    const std::size_t perRound = perRound_ == 0 ? asked.size() : perRound_;
    for (std::size_t first = 0; first < asked.size() && std::chrono::steady_clock::now() < deadline; first += perRound)
    {
        const std::size_t end = std::min(asked.size(), first + perRound);
        std::vector<CurlClient::Fetched> fetched = transfer_.FetchRequestsToMemory(
            {asked.begin() + static_cast<std::ptrdiff_t>(first), asked.begin() + static_cast<std::ptrdiff_t>(end)},
            maxBytes, deadline);
        for (std::size_t i = 0; i < fetched.size(); ++i)
        {
            if (fetched[i].outcome != CurlClient::Outcome::Ok)
                continue;
            ScriptboxFetchAnswer& answer = answers[askedIndex[first + i]];
            answer.status = static_cast<std::uint32_t>(std::max(fetched[i].status, 0));
            answer.contentType = std::move(fetched[i].contentType);
            answer.body = std::move(fetched[i].body);
            if (asked_)
                asked_(asked[first + i].url, answer);
        }
    }
    return answers;
}
