#include "engine/download_thread.h"
#include "engine/engine_result.h"
#include "engine/host_gate.h"
#include "engine/link_base.h"
#include "engine/robots_cache.h"
#include "engine/run_context.h"
#include "engine/run_counters.h"

namespace
{
constexpr int kRobotsFetches = 2; // a server error or no answer is tried once more
} // namespace

CDownloadThread::RobotsVerdict CDownloadThread::CheckRobots(LinkState& state)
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
        RobotsRules fetched;
        if (!FetchRobots(state.host, fetched))
        {
            cache.Abandon(state.host);
            return RobotsVerdict::Stopped;
        }
        if (const auto pause = fetched.CrawlDelay())
            run_.links.Hosts().SetMinimumPause(state.host, *pause, HostGate::Clock::now());
        cache.Store(state.host, std::move(fetched));
        fetchedHere = true;
    }
    if (!rules->Allows(RobotsPathOf(currentUrl_)))
    {
        run_.counters.robotsRefused.fetch_add(1);
        if (cache.FirstRefusal(state.host))
            (void)run_.links.LogError(state.link, kEngineRobotsRefused);
        return RobotsVerdict::Refused;
    }
    // This link was taken before the host's pause was known, and the request for robots.txt began it.
    if (fetchedHere && rules->CrawlDelay() && !WaitForHostTurn(state.host))
        return RobotsVerdict::Stopped;
    return RobotsVerdict::Allowed;
}

bool CDownloadThread::FetchRobots(const std::string& host, RobotsRules& rules)
{
    rules = RobotsRules();
    for (int fetch = 0; fetch < kRobotsFetches; ++fetch)
    {
        std::string url = host + "/robots.txt";
        int status = 0;
        std::int64_t received = -1;
        if (transfer_.Connect(url, {}) == kEngineOk)
        {
            received = transfer_.FetchToMemory(page_, {});
            status = transfer_.HttpStatus();
        }
        // The link's own request makes its connection with the link's Referer.
        transfer_.ForgetConnection();
        if (StopAsked())
            return false;
        if (status >= 200 && status <= 299 && received >= 0)
        {
            rules = RobotsRules(std::string_view(page_.data(), static_cast<std::size_t>(received)), run_.options.agent);
            return true;
        }
        // A missing or forbidden file refuses nothing; redirections are not followed.
        if (status >= 300 && status <= 499)
            return true;
    }
    return true;
}

bool CDownloadThread::WaitForHostTurn(const std::string& host)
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

std::optional<CDownloadThread::Outcome> CDownloadThread::BackOff(LinkState& state)
{
    HostGate& hosts = run_.links.Hosts();
    const int rests = hosts.Rest(state.host, transfer_.Response().retryAfter, HostGate::Clock::now());
    if (rests > HostGate::kFreeRests && hosts.SpendAttempt(currentUrl_) >= std::max(retries_, 1))
        return std::nullopt;
    PutBack(state);
    return FinishAttempt();
}
