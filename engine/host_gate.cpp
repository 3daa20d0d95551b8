/*
 * Tracks for each host key how many links are in hand, when the host may next be asked, its
 * Crawl-delay pause and its run of rests, all behind one mutex. Taking a link goes through TryTake
 * and ends with Release, while Rest and Answered follow the answers. NextReady lets a caller wait
 * for the earliest host that becomes ready. Attempt counts for each URL are kept beside the hosts
 * and are forgotten with them on Reset.
 */
#include "engine/host_gate.h"

#include <algorithm>
#include <cctype>

namespace fotorake
{

namespace
{
using namespace std::chrono_literals;

constexpr std::chrono::seconds kLongestRetryAfter = 10min;
constexpr std::chrono::seconds kFirstRest = 5s;
constexpr std::chrono::seconds kLongestRest = 5min;
} // namespace

std::string HostKeyOf(std::string_view url)
{
    const std::size_t schemeEnd = url.find("://");
    std::string scheme = schemeEnd == std::string_view::npos ? "http" : std::string(url.substr(0, schemeEnd));
    std::string_view rest = schemeEnd == std::string_view::npos ? url : url.substr(schemeEnd + 3);
    // The authority ends at the first path, query or fragment sign, and user information up to the
    // last '@' is dropped.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    if (rest.empty())
        return {};
    // A port follows the last ":" unless that colon is inside an IPv6 literal.
    std::string_view host = rest;
    std::string_view port;
    // The ']' check leaves "[::1]" whole, while "[::1]:8080" gives the port 8080.
    if (const std::size_t colon = rest.rfind(':');
        colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos)
    {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    std::string key = scheme + "://" + std::string(host);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (port.empty())
        port = key.starts_with("https://") ? "443" : "80";
    return key + ":" + std::string(port);
}

void HostGate::SetPerHostCap(std::int32_t perHost)
{
    std::lock_guard lock(lock_);
    // A negative cap counts as none.
    perHost_ = std::max(perHost, 0);
}

void HostGate::Reset()
{
    std::lock_guard lock(lock_);
    hosts_.clear();
    attemptsSpent_.clear();
}

bool HostGate::TryTake(const std::string& host, Clock::time_point now)
{
    std::lock_guard lock(lock_);
    // operator[] makes an entry for a new host, whose readyAt at the clock's epoch is never later
    // than now.
    HostState& state = hosts_[host];
    if (now < state.readyAt || (perHost_ > 0 && state.inHand >= perHost_))
        return false;
    ++state.inHand;
    if (state.minimumPause > 0ms)
        state.readyAt = now + state.minimumPause;
    return true;
}

void HostGate::Release(const std::string& host)
{
    std::lock_guard lock(lock_);
    if (const auto found = hosts_.find(host); found != hosts_.end())
    {
        HostState& state = found->second;
        if (state.inHand > 0)
            --state.inHand;
        // The pause runs from the end of a request too, so that a slow answer cannot bring the next
        // request of the host closer to the one before than the pause.
        if (state.minimumPause > 0ms)
            state.readyAt = std::max(state.readyAt, Clock::now() + state.minimumPause);
    }
}

std::optional<HostGate::Clock::time_point> HostGate::ClaimTurn(const std::string& host, Clock::time_point now)
{
    std::lock_guard lock(lock_);
    HostState& state = hosts_[host];
    // Unlike TryTake, this neither checks nor counts the per-host cap.
    if (now < state.readyAt)
        return state.readyAt;
    if (state.minimumPause > 0ms)
        state.readyAt = now + state.minimumPause;
    return std::nullopt;
}

void HostGate::SetMinimumPause(const std::string& host, std::chrono::milliseconds pause, Clock::time_point now)
{
    std::lock_guard lock(lock_);
    HostState& state = hosts_[host];
    state.minimumPause = pause;
    // The pause runs from now, so the robots.txt request counts as the last one, but it never
    // brings an existing wait closer.
    state.readyAt = std::max(state.readyAt, now + pause);
}

int HostGate::Rest(const std::string& host, std::optional<std::chrono::seconds> retryAfter, Clock::time_point now)
{
    std::lock_guard lock(lock_);
    HostState& state = hosts_[host];
    // Answers of requests that were under way when the host began to rest belong to the same rest.
    if (state.restsInRow > 0 && now < state.readyAt)
    {
        if (retryAfter)
            state.readyAt =
                std::max(state.readyAt, now + std::clamp(*retryAfter, std::chrono::seconds(0), kLongestRetryAfter));
        return state.restsInRow;
    }
    std::chrono::seconds rest = kFirstRest;
    if (retryAfter)
        rest = std::clamp(*retryAfter, std::chrono::seconds(0), kLongestRetryAfter);
    else
        for (int i = 0; i < state.restsInRow && rest < kLongestRest; ++i)
            rest = std::min(rest * 2, kLongestRest);
    // A Retry-After of 0 adds no wait, and it cannot shorten one already set.
    state.readyAt = std::max(state.readyAt, now + rest);
    return ++state.restsInRow;
}

void HostGate::Answered(const std::string& host)
{
    std::lock_guard lock(lock_);
    if (const auto found = hosts_.find(host); found != hosts_.end())
        found->second.restsInRow = 0;
}

int HostGate::SpendAttempt(const std::string& url)
{
    std::lock_guard lock(lock_);
    // Counted by URL, not by host, and kept until Reset.
    return ++attemptsSpent_[url];
}

std::optional<HostGate::Clock::time_point> HostGate::NextReady(Clock::time_point now) const
{
    std::lock_guard lock(lock_);
    std::optional<Clock::time_point> earliest;
    for (const auto& [host, state] : hosts_)
    {
        // Hosts already ready at now are passed over, so an empty result means nothing waits.
        if (state.readyAt > now && (!earliest || state.readyAt < *earliest))
            earliest = state.readyAt;
    }
    return earliest;
}

} // namespace fotorake
