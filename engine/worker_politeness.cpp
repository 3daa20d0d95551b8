#include <cstdio>
#include <vector>

#include "engine/download_worker.h"
#include "engine/engine_result.h"
#include "engine/error_log.h"
#include "engine/host_gate.h"
#include "engine/link_store.h"
#include "engine/robots_cache.h"
#include "engine/run_context.h"
#include "engine/run_counters.h"
#include "engine/run_observer.h"
#include "platform/user_text.h"
#include "platform/web_url.h"

namespace fotorake
{

namespace
{
using namespace std::chrono_literals;

// A robots.txt that trickles in must not hold the host's links for ever: it is then unreachable.
constexpr auto kRobotsDeadline = 30'000ms;
// Redirections of robots.txt followed in a row; past them the file is taken as missing.
constexpr int kRobotsRedirects = 5;
// The most of a robots.txt that is read; rules past it are not seen.
constexpr std::size_t kRobotsBytes = 500 * 1024;
} // namespace

DownloadWorker::RobotsVerdict DownloadWorker::CheckRobots(LinkState& state)
{
    // Only web servers have a robots.txt.
    if (!robots_ || !(state.host.starts_with("http://") || state.host.starts_with("https://")))
        return RobotsVerdict::Allowed;
    RobotsCache& cache = run_.links.Robots();
    std::shared_ptr<const RobotsRules> rules;
    bool fetchedHere = false;
    for (;;)
    {
        const RobotsCache::Lookup lookup = cache.Find(state.host, rules, [this] { return StopAsked(); });
        if (lookup == RobotsCache::Lookup::Known)
            break;
        if (lookup == RobotsCache::Lookup::Stopped)
            return RobotsVerdict::Stopped;
        // After a server error the host rests before robots.txt is asked for again.
        RobotsFetch fetched;
        if (WaitForHostTurn(state.host))
            fetched = FetchRobots(state.host);
        else
            fetched.end = RobotsFetch::End::Stopped;
        if (fetched.end == RobotsFetch::End::Stopped)
        {
            cache.Abandon(state.host);
            return RobotsVerdict::Stopped;
        }
        if (fetched.end == RobotsFetch::End::Unreachable)
        {
            if (cache.FetchFailed(state.host) < std::max(retries_, 1))
            {
                (void)run_.links.Hosts().Rest(state.host, fetched.retryAfter, HostGate::Clock::now());
                cache.Abandon(state.host);
                PutBack(state);
                return RobotsVerdict::Deferred;
            }
            fetched.rules = RobotsRules::Unreachable();
        }
        StoreRobots(state.host, std::move(fetched.rules));
        fetchedHere = true;
    }
    if (!rules->Allows(RobotsPathOf(currentUrl_)))
    {
        run_.counters.robotsRefused.fetch_add(1);
        state.robotsCode = rules->IsUnreachable() ? kEngineRobotsUnreachable : kEngineRobotsRefused;
        if (cache.FirstRefusal(state.host))
            (void)run_.links.LogError(state.link, state.robotsCode);
        return RobotsVerdict::Refused;
    }
    // This link was taken before the host's pause was known, and the request for robots.txt began it.
    if (fetchedHere && rules->CrawlDelay() && !WaitForHostTurn(state.host))
        return RobotsVerdict::Stopped;
    return RobotsVerdict::Allowed;
}

void DownloadWorker::StoreRobots(const std::string& host, RobotsRules rules)
{
    if (const auto pause = rules.CrawlDelay())
        run_.links.Hosts().SetMinimumPause(host, *pause, HostGate::Clock::now());
    if (rules.CrawlDelayCapped())
        ReportCappedCrawlDelay(host, rules);
    run_.links.Robots().Store(host, std::move(rules));
}

bool DownloadWorker::SheetAllowed(const std::string& url)
{
    if (!run_.links.InPageScope(url, currentUrl_, currentTask_))
        return false;
    const std::string host = HostKeyOf(url);
    if (!robots_ || !(host.starts_with("http://") || host.starts_with("https://")))
        return true;
    RobotsCache& cache = run_.links.Robots();
    std::shared_ptr<const RobotsRules> rules;
    for (;;)
    {
        const RobotsCache::Lookup lookup = cache.Find(host, rules, [this] { return StopAsked(); });
        if (lookup == RobotsCache::Lookup::Known)
            break;
        if (lookup == RobotsCache::Lookup::Stopped)
            return false;
        RobotsFetch fetched = FetchRobots(host);
        // A host whose rules cannot be read now is left to its own links, which rest and ask again.
        if (fetched.end != RobotsFetch::End::Read)
        {
            cache.Abandon(host);
            return false;
        }
        StoreRobots(host, std::move(fetched.rules));
    }
    if (rules->Allows(RobotsPathOf(url)))
        return true;
    run_.counters.robotsRefused.fetch_add(1);
    FinishedLink refused;
    refused.outcome = LinkOutcome::Refused;
    refused.url = url;
    if (rules->IsUnreachable())
        refused.detail = ErrorLogText(kEngineRobotsUnreachable);
    run_.observer.LinkFinished(refused);
    return false;
}

void DownloadWorker::ReportScriptFetch(const std::string& url, const ScriptboxFetchAnswer& answer)
{
    FinishedLink fetched;
    fetched.outcome = LinkOutcome::ScriptFetch;
    fetched.url = url;
    fetched.httpStatus = static_cast<int>(answer.status);
    fetched.bytes = static_cast<std::int64_t>(answer.body.size());
    fetched.detail = answer.contentType;
    run_.observer.LinkFinished(fetched);
}

DownloadWorker::RobotsFetch DownloadWorker::FetchRobots(const std::string& host)
{
    RobotsFetch fetch;
    std::vector<char> text(kRobotsBytes + 1);
    std::string url = host + "/robots.txt";
    for (int redirects = 0;; ++redirects)
    {
        int status = 0;
        std::int64_t received = -1;
        if (transfer_.Connect(url, {}) == kEngineOk)
        {
            received = transfer_.FetchToMemory(text, {}, kRobotsDeadline);
            status = transfer_.HttpStatus();
        }
        // The link's own request makes its connection with the link's Referer.
        transfer_.ForgetConnection();
        if (StopAsked())
        {
            fetch.end = RobotsFetch::End::Stopped;
            return fetch;
        }
        const bool whole = received >= 0 && transfer_.LastError() == kEngineOk;
        if (status >= 200 && status <= 299 && whole)
        {
            fetch.rules =
                RobotsRules(std::string_view(text.data(), static_cast<std::size_t>(received)), run_.options.agent);
            return fetch;
        }
        const std::string& location = transfer_.Response().location;
        if (status >= 300 && status <= 399 && !location.empty() && redirects < kRobotsRedirects)
        {
            url = ResolveWebAddress(url, location).value_or(location);
            continue;
        }
        // A server error, a request to slow down, or a file that did not come whole within the deadline:
        // nothing may be fetched until the rules can be read.
        if (status == 429 || status >= 500 || (status >= 200 && status <= 299) || transfer_.TimedOut())
        {
            fetch.end = RobotsFetch::End::Unreachable;
            fetch.retryAfter = transfer_.Response().retryAfter;
        }
        // A missing or forbidden file, or too many redirections, refuse nothing; so does a host that
        // refuses the connection, whose links then fail with the reason.
        return fetch;
    }
}

void DownloadWorker::ReportCappedCrawlDelay(const std::string& host, const RobotsRules& rules)
{
    char asked[32];
    std::snprintf(asked, sizeof asked, "%g", rules.AskedCrawlDelaySeconds());
    const auto kept = std::chrono::duration_cast<std::chrono::seconds>(rules.CrawlDelay().value_or(0ms));
    run_.observer.RunMessage(UserText(user_text::kCrawlDelayCapped, {host, asked, std::to_string(kept.count())}));
}

bool DownloadWorker::WaitForHostTurn(const std::string& host)
{
    for (;;)
    {
        const auto now = HostGate::Clock::now();
        const auto readyAt = run_.links.Hosts().ClaimTurn(host, now);
        if (!readyAt)
            return true;
        if (abortEvent.WaitFor(std::chrono::ceil<std::chrono::milliseconds>(*readyAt - now)) || quit_)
            return false;
    }
}

std::optional<DownloadWorker::Outcome> DownloadWorker::BackOff(LinkState& state)
{
    HostGate& hosts = run_.links.Hosts();
    const int rests = hosts.Rest(state.host, transfer_.Response().retryAfter, HostGate::Clock::now());
    if (rests > HostGate::kFreeRests && hosts.SpendAttempt(currentUrl_) >= std::max(retries_, 1))
        return std::nullopt;
    PutBack(state);
    return FinishAttempt();
}

} // namespace fotorake
