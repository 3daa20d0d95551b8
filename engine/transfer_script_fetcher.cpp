/*
 * Adapts the worker's Transfer to the fetcher that page analysis uses, filtering every address
 * through the optional gate first. FetchAll sends all allowed addresses in one batch bounded by
 * the page deadline set with StartPage. FetchForScripts works in rounds: TakeReady picks addresses
 * whose hosts may be asked now, the batch goes out through the Transfer, and Settle records each
 * answer and may queue a retry after 429 or 503, or the next hop of a redirection. The host rules
 * and the wait callback are shared across rounds and decide when a blocked queue can move again.
 */
#include "engine/transfer_script_fetcher.h"

#include <algorithm>
#include <deque>

#include "engine/engine_result.h"
#include "engine/host_gate.h"
#include "engine/transfer.h"

namespace fotorake
{

namespace
{
using Clock = std::chrono::steady_clock;

// Times one address is asked while its host tells us to wait.
constexpr int kScriptFetchAttempts = 3;
// Redirections followed from one address the scripts asked for.
constexpr int kScriptFetchRedirects = 5;
} // namespace

int TransferScriptFetcher::Connect(const std::string& url, const std::string& referrer)
{
    if (allowed_ && !allowed_(url))
        return kEngineRobotsRefused;
    // Transfer::Connect rewrites its argument to the parsed URL, so a copy is passed in place of
    // the const input.
    std::string target = url;
    return transfer_.Connect(target, referrer);
}

int TransferScriptFetcher::FetchToMemory(std::span<char> buffer)
{
    // The 64-bit count, or -1, narrows to int; no post data is sent and there is no deadline.
    return static_cast<int>(transfer_.FetchToMemory(buffer, {}));
}

std::vector<FetchedText> TransferScriptFetcher::FetchAll(const std::vector<std::string>& urls,
                                                         const std::string& referrer, std::size_t maxBytes)
{
    // Sized to the input so that refused addresses keep default entries at their own positions.
    std::vector<FetchedText> results(urls.size());
    std::vector<std::string> asked;
    // Maps a position in `asked` back to `urls`: with A, B, C and B refused, asked holds A, C and
    // askedIndex holds 0, 2.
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
    // Fetched entries are matched to `asked` by position.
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
    std::deque<Pending> pending;
    for (std::size_t i = 0; i < requests.size(); ++i)
    {
        if (!allowed_ || allowed_(requests[i].url))
            pending.push_back({i, requests[i].method, requests[i].url});
    }
    // Zero means one round takes the whole queue as it stands now.
    const std::size_t perRound = perRound_ == 0 ? pending.size() : perRound_;
    // Requests still queued at the deadline keep empty answers.
    while (!pending.empty() && Clock::now() < deadline)
    {
        std::vector<Pending> round = TakeReady(pending, perRound);
        if (round.empty())
        {
            // Every address waits for its host: for the first host ready, unless that is past the deadline.
            if (hosts_ == nullptr || !waitUntil_)
                break;
            const auto ready = hosts_->NextReady(Clock::now());
            // A false result from waitUntil_ (a stop) also ends the loop.
            if (ready && (*ready >= deadline || !waitUntil_(*ready)))
                break;
            continue;
        }
        std::vector<CurlClient::Request> asked;
        for (const Pending& request : round)
        {
            CurlClient::Request& sent = asked.emplace_back();
            sent.url = request.url;
            sent.method = request.method;
            sent.referrer = referrer;
            sent.skipPictureBody = true;
        }
        std::vector<CurlClient::Fetched> fetched =
            transfer_.FetchRequestsToMemory(std::move(asked), maxBytes, deadline);
        for (std::size_t i = 0; i < fetched.size(); ++i)
        {
            // A failed fetch keeps its empty answer and is not asked again.
            if (fetched[i].outcome != CurlClient::Outcome::Ok)
                continue;
            if (auto next = Settle(round[i], fetched[i], answers[round[i].index]))
                pending.push_back(std::move(*next));
        }
    }
    return answers;
}

std::vector<TransferScriptFetcher::Pending> TransferScriptFetcher::TakeReady(std::deque<Pending>& pending,
                                                                             std::size_t most)
{
    std::vector<Pending> round;
    std::deque<Pending> waiting;
    while (!pending.empty())
    {
        Pending request = std::move(pending.front());
        pending.pop_front();
        // Once the round is full, the remaining requests are set aside without claiming a turn;
        // order is kept for the next round.
        const bool ready =
            round.size() < most && (hosts_ == nullptr || !hosts_->ClaimTurn(HostKeyOf(request.url), Clock::now()));
        if (ready)
            round.push_back(std::move(request));
        else
            waiting.push_back(std::move(request));
    }
    pending = std::move(waiting);
    return round;
}

std::optional<TransferScriptFetcher::Pending>
TransferScriptFetcher::Settle(const Pending& request, CurlClient::Fetched& fetched, ScriptboxFetchAnswer& answer)
{
    // A negative status becomes 0 before the unsigned cast.
    answer.status = static_cast<std::uint32_t>(std::max(fetched.status, 0));
    answer.contentType = std::move(fetched.contentType);
    answer.body = std::move(fetched.body);
    // Called on every answer, including 429, 503 and redirections, before any retry or next hop is
    // decided.
    if (asked_)
        asked_(request.url, answer);
    const std::string host = HostKeyOf(request.url);
    if (fetched.status == 429 || fetched.status == 503)
    {
        if (hosts_ == nullptr)
            return std::nullopt;
        (void)hosts_->Rest(host, fetched.retryAfter, Clock::now());
        // The host's answer stands when it is not asked again.
        if (request.attempts + 1 >= kScriptFetchAttempts)
            return std::nullopt;
        Pending again = request;
        ++again.attempts;
        return again;
    }
    if (hosts_ != nullptr)
        hosts_->Answered(host);
    // Any answer outside 3xx, or a 3xx without Location, is the final answer.
    if (fetched.status < 300 || fetched.status > 399 || fetched.location.empty())
        return std::nullopt;
    // A redirection the scripts cannot follow is a network error to them, as in a browser.
    answer = {};
    // The hop count limits this to five redirections; the sixth leaves the cleared answer.
    if (request.hops >= kScriptFetchRedirects || (allowed_ && !allowed_(fetched.location)))
        return std::nullopt;
    // The copy keeps the index, so the final answer lands in the scripts' original slot.
    Pending next = request;
    next.url = fetched.location;
    ++next.hops;
    return next;
}

} // namespace fotorake
