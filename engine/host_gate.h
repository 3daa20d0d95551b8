#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fotorake
{

// "http://host:port" of an absolute URL, lower case, with the scheme's port filled in: the key of a host
// for the politeness rules. Empty when the URL names no host.
[[nodiscard]] std::string HostKeyOf(std::string_view url);

// When the links of each host may be fetched: at most a few at once (the per-host cap), no sooner than
// the host's minimum pause after the last one (robots.txt's Crawl-delay), and not while the host rests
// after telling us to slow down (429 or 503). A link of a host that may not be fetched now is left in
// the queue and another host's link is taken instead. Thread-safe; the link store asks it under its
// own lock, which is always taken first.
class HostGate
{
public:
    using Clock = std::chrono::steady_clock;

    // Hosts are rested this many times in a row before their answers spend the link's attempts.
    static constexpr int kFreeRests = 5;

    // 0: no cap.
    void SetPerHostCap(std::int32_t perHost);
    // Forgets every host; the cap stays.
    void Reset();

    // Whether a link of `host` may be fetched at `now`; when it may, it is counted as in hand and the
    // host's minimum pause starts.
    [[nodiscard]] bool TryTake(const std::string& host, Clock::time_point now);
    // A link taken with TryTake is done with.
    void Release(const std::string& host);
    // The host's turn for a request that was taken before its pause was known: empty when taken now,
    // else the time to wait for.
    [[nodiscard]] std::optional<Clock::time_point> ClaimTurn(const std::string& host, Clock::time_point now);

    // robots.txt's Crawl-delay; the request for robots.txt itself counts as the last one.
    void SetMinimumPause(const std::string& host, std::chrono::milliseconds pause, Clock::time_point now);
    // The host asked us to slow down: it rests for `retryAfter` (at most 10 minutes), or without one for
    // 5 s doubling with each rest in a row up to 5 minutes. Answers that come while the host rests add
    // to that rest. Returns how many times in a row it has rested.
    int Rest(const std::string& host, std::optional<std::chrono::seconds> retryAfter, Clock::time_point now);
    // Any other answer from the host ends its run of rests.
    void Answered(const std::string& host);
    // Once its host has rested kFreeRests times in a row, each answer that rests it again spends one of
    // the link's attempts; returns how many it has spent.
    int SpendAttempt(const std::string& url);

    // The earliest time a resting or pausing host becomes ready after `now`; empty when none waits.
    [[nodiscard]] std::optional<Clock::time_point> NextReady(Clock::time_point now) const;

private:
    struct HostState
    {
        std::int32_t inHand = 0;
        Clock::time_point readyAt{};
        std::chrono::milliseconds minimumPause{0};
        int restsInRow = 0;
    };

    mutable std::mutex lock_;
    std::unordered_map<std::string, HostState> hosts_;
    std::unordered_map<std::string, int> attemptsSpent_;
    std::int32_t perHost_ = 0;
};

} // namespace fotorake
