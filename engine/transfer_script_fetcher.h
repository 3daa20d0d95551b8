#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/script_fetcher.h"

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
    // reported to `asked` once answered.
    [[nodiscard]] std::vector<ScriptboxFetchAnswer>
    FetchForScripts(const std::vector<ScriptboxFetchRequest>& requests, const std::string& referrer,
                    std::size_t maxBytes, std::chrono::steady_clock::time_point deadline) override;

    // The fetches of the page about to be analysed end by this time.
    void StartPage(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
    // Fetches for scripts go out at most this many at a time (the per-host cap; 0: all at once).
    void SetPerRound(std::size_t perRound) { perRound_ = perRound; }
    // Told of every script fetch that was answered: its URL and answer.
    void SetAskedReport(std::function<void(const std::string& url, const ScriptboxFetchAnswer& answer)> report)
    {
        asked_ = std::move(report);
    }

private:
    Transfer& transfer_;
    Gate allowed_;
    std::size_t perRound_ = 0;
    std::function<void(const std::string& url, const ScriptboxFetchAnswer& answer)> asked_;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};
