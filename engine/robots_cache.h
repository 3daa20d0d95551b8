#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/robots_rules.h"

namespace fotorake
{

// The robots.txt rules of every host a run has met, each fetched once. The first worker that needs a
// host's rules fetches them; the others wait for them. Thread-safe.
class RobotsCache
{
public:
    enum class Lookup
    {
        Known,   // `rules` holds the host's rules
        FetchIt, // the caller fetches them and hands them to Store
        Stopped, // the wait was given up because the run is stopping
    };

    // The host's rules into `rules`, or the caller's turn to fetch them. While another worker fetches
    // them, waits, asking `stopAsked` now and then.
    [[nodiscard]] Lookup Find(const std::string& host, std::shared_ptr<const RobotsRules>& rules,
                              const std::function<bool()>& stopAsked);
    // The fetched rules; wakes the workers that wait for them.
    void Store(const std::string& host, RobotsRules rules);
    // A fetch given up before it ended; the next worker that needs the host tries again.
    void Abandon(const std::string& host);
    // A fetch that found the server failing; returns how many of the host's fetches have failed so far.
    [[nodiscard]] int FetchFailed(const std::string& host);
    // True only the first time for each host: a host's refusals are logged once.
    [[nodiscard]] bool FirstRefusal(const std::string& host);
    void Reset();

private:
    struct Entry
    {
        bool fetching = false;
        bool known = false;
        bool refusalLogged = false;
        int failedFetches = 0;
        std::shared_ptr<const RobotsRules> rules;
    };

    std::mutex lock_;
    std::condition_variable stored_;
    std::unordered_map<std::string, Entry> hosts_;
};

} // namespace fotorake
