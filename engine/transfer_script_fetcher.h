#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/script_fetcher.h"
#include "engine/curl_client.h"

namespace fotorake
{

class HostGate;
class Transfer;

// Page analysis fetches external scripts and style sheets with an HTTP transfer: the worker's own during
// a run, a one-off transfer for a single page. During a run the worker may refuse addresses (robots.txt,
// the page scope) and gives each page one deadline for all its sheets.
class TransferScriptFetcher final : public ScriptFetcher
{
public:
    using Gate = std::function<bool(const std::string& url)>;

    explicit TransferScriptFetcher(Transfer& transfer, Gate allowed = {})
        : transfer_(transfer), allowed_(std::move(allowed))
    {
    }
    [[nodiscard]] int Connect(const std::string& url, const std::string& referrer) override;
    [[nodiscard]] int FetchToMemory(std::span<char> buffer) override;
    // Every address the gate lets through is fetched at once, within the page's deadline.
    [[nodiscard]] std::vector<FetchedText> FetchAll(const std::vector<std::string>& urls, const std::string& referrer,
                                                    std::size_t maxBytes) override;

    // What the page's scripts asked for, within the gate, `perRound` at a time (0: all at once), each
    // reported to `asked` once answered. With host rules, a host that rests (after 429 or 503) or keeps
    // a pause is asked only once it is ready, and an address it told to wait is asked again then, all
    // within the deadline; what is not ready by then is given up. Redirections are followed a few hops,
    // each target through the gate as the first address was.
    [[nodiscard]] std::vector<ScriptboxFetchAnswer>
    FetchForScripts(const std::vector<ScriptboxFetchRequest>& requests, const std::string& referrer,
                    std::size_t maxBytes, std::chrono::steady_clock::time_point deadline) override;

    // The fetches of the page about to be analysed end by this time.
    void StartPage(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
    // Fetches for scripts go out at most this many at a time (the per-host cap; 0: all at once).
    void SetPerRound(std::size_t perRound) { perRound_ = perRound; }
    // The rests and pauses of hosts, and how to wait for them: false when the wait was cut short (stop).
    void SetHostRules(HostGate* hosts, std::function<bool(std::chrono::steady_clock::time_point)> waitUntil)
    {
        hosts_ = hosts;
        waitUntil_ = std::move(waitUntil);
    }
    // Told of every script fetch that was answered: its URL and answer.
    void SetAskedReport(std::function<void(const std::string& url, const ScriptboxFetchAnswer& answer)> report)
    {
        asked_ = std::move(report);
    }

private:
    // One address the scripts asked for, on its way: where it stands after redirections and waits.
    struct Pending
    {
        std::size_t index = 0; // of the scripts' request
        std::string method;
        std::string url;
        int hops = 0;
        int attempts = 0;
    };

    // Up to `most` of the pending addresses whose hosts may be asked now; their turns are claimed.
    [[nodiscard]] std::vector<Pending> TakeReady(std::deque<Pending>& pending, std::size_t most);
    // Takes one answer for the scripts; the address to ask next for the same request, if any.
    [[nodiscard]] std::optional<Pending> Settle(const Pending& request, CurlClient::Fetched& fetched,
                                                ScriptboxFetchAnswer& answer);

    Transfer& transfer_;
    Gate allowed_;
    std::size_t perRound_ = 0;
    HostGate* hosts_ = nullptr;
    std::function<bool(std::chrono::steady_clock::time_point)> waitUntil_;
    std::function<void(const std::string& url, const ScriptboxFetchAnswer& answer)> asked_;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

} // namespace fotorake
