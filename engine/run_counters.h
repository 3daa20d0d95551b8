#pragma once

#include <atomic>
#include <cstdint>

// The counters of a run at one moment, as plain numbers.
struct RunFigures
{
    std::int32_t activeConnections = 0;
    std::int32_t pagesQueued = 0;
    std::int32_t picturesQueued = 0;
    std::int32_t pagesDownloaded = 0;
    std::int32_t picturesDownloaded = 0;
    std::int32_t duplicatePictures = 0;
    std::int32_t picturesFiltered = 0;
    std::int32_t pageErrors = 0;
    std::int32_t pictureErrors = 0;
    std::int32_t picturesSkipped = 0;
    std::int32_t robotsRefused = 0;
};

// The figures of a run. Changed only atomically by the link store, the workers and the transfer; read
// without a lock by the front ends, which tolerate a value that is a moment old.
struct RunCounters
{
    std::atomic<std::int32_t> activeConnections{0}; // link attempts in progress
    std::atomic<std::int32_t> pagesQueued{0};       // page links waiting in the queue
    std::atomic<std::int32_t> picturesQueued{0};    // picture links waiting in the queue
    std::atomic<std::int32_t> pagesDownloaded{0};   // pages analysed
    std::atomic<std::int32_t> picturesDownloaded{0};
    std::atomic<std::int32_t> duplicatePictures{0}; // refused as already stored
    std::atomic<std::int32_t> picturesFiltered{0};  // refused by the profile
    std::atomic<std::int32_t> pageErrors{0};        // logged failures of page links
    std::atomic<std::int32_t> pictureErrors{0};     // logged failures of picture links
    std::atomic<std::int32_t> robotsRefused{0};     // links refused by their host's robots.txt
    std::atomic<std::int64_t> bytesReceived{0};     // since the last sample; the sampler takes it with exchange(0)
    std::atomic<std::int32_t> picturesSkipped{0};   // not fetched: an earlier run stored them (update runs)

    // The start of a run, before its queue is filled. Links are skipped as the queue fills.
    void ResetQueued()
    {
        pagesQueued = 0;
        picturesQueued = 0;
        picturesSkipped = 0;
    }

    // The launch of a run: everything but the queue figures, which then already describe the queue.
    void ResetForLaunch()
    {
        activeConnections = 0;
        pagesDownloaded = 0;
        picturesDownloaded = 0;
        duplicatePictures = 0;
        picturesFiltered = 0;
        pageErrors = 0;
        pictureErrors = 0;
        robotsRefused = 0;
        bytesReceived = 0;
    }

    [[nodiscard]] RunFigures Figures() const
    {
        return {activeConnections, pagesQueued, picturesQueued, pagesDownloaded, picturesDownloaded, duplicatePictures,
                picturesFiltered,  pageErrors,  pictureErrors,  picturesSkipped, robotsRefused};
    }
};
