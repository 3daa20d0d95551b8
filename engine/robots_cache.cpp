/*
 * Shares each host's robots rules among threads so that only one of them fetches them. Find hands
 * the first asker FetchIt. That thread must then call Store or Abandon, which wakes the others
 * waiting in Find.
 */
#include "engine/robots_cache.h"

namespace fotorake
{

namespace
{
using namespace std::chrono_literals;

// How often a worker waiting for another's fetch looks whether the run is stopping.
constexpr auto kStopPoll = 100ms;
} // namespace

RobotsCache::Lookup RobotsCache::Find(const std::string& host, std::shared_ptr<const RobotsRules>& rules,
                                      const std::function<bool()>& stopAsked)
{
    std::unique_lock lock(lock_);
    for (;;)
    {
        // The entry is looked up again after each wait, because Reset may have cleared the map
        // meanwhile.
        Entry& entry = hosts_[host];
        if (entry.known)
        {
            rules = entry.rules;
            return Lookup::Known;
        }
        if (!entry.fetching)
        {
            entry.fetching = true;
            return Lookup::FetchIt;
        }
        if (stopAsked())
            return Lookup::Stopped;
        // The timeout keeps stopAsked checks at most about 100 ms apart, even when no Store or
        // Abandon comes.
        stored_.wait_for(lock, kStopPoll);
    }
}

void RobotsCache::Store(const std::string& host, RobotsRules rules)
{
    {
        std::lock_guard lock(lock_);
        Entry& entry = hosts_[host];
        entry.rules = std::make_shared<const RobotsRules>(std::move(rules));
        entry.known = true;
        entry.fetching = false;
    }
    stored_.notify_all();
}

void RobotsCache::Abandon(const std::string& host)
{
    {
        std::lock_guard lock(lock_);
        // The next Find caller then becomes the fetcher.
        hosts_[host].fetching = false;
    }
    stored_.notify_all();
}

int RobotsCache::FetchFailed(const std::string& host)
{
    std::lock_guard lock(lock_);
    // Returns the running count, which is 1 on the first failure.
    return ++hosts_[host].failedFetches;
}

bool RobotsCache::FirstRefusal(const std::string& host)
{
    std::lock_guard lock(lock_);
    Entry& entry = hosts_[host];
    const bool first = !entry.refusalLogged;
    entry.refusalLogged = true;
    return first;
}

void RobotsCache::Reset()
{
    std::lock_guard lock(lock_);
    hosts_.clear();
}

} // namespace fotorake
