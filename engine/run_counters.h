#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/not_taken_reason.h"

namespace fotorake
{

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
    std::array<std::int32_t, kNotTakenReasons> notTaken{}; // by NotTakenReason
    std::int64_t bytesSaved = 0;

    [[nodiscard]] std::int32_t NotTaken(NotTakenReason reason) const
    {
        return notTaken[static_cast<std::size_t>(reason)];
    }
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
    // Bytes of refused pictures left unread: their Content-Length less what was read to judge them.
    std::atomic<std::int64_t> bytesSaved{0};
    // Links not taken, by NotTakenReason; each one is also reported to the run's observer.
    std::array<std::atomic<std::int32_t>, kNotTakenReasons> notTaken{};

    void CountNotTaken(NotTakenReason reason) { notTaken[static_cast<std::size_t>(reason)].fetch_add(1); }

    // The start of a run, before its queue is filled. Links are skipped as the queue fills.
    void ResetQueued()
    {
        pagesQueued = 0;
        picturesQueued = 0;
        picturesSkipped = 0;
        for (auto& count : notTaken)
            count = 0;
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
        bytesSaved = 0;
    }

    // A resumed run counts on from the figures of the run it resumes; the queue figures are its own.
    void Carry(const RunFigures& earlier)
    {
        pagesDownloaded += earlier.pagesDownloaded;
        picturesDownloaded += earlier.picturesDownloaded;
        duplicatePictures += earlier.duplicatePictures;
        picturesFiltered += earlier.picturesFiltered;
        pageErrors += earlier.pageErrors;
        pictureErrors += earlier.pictureErrors;
        picturesSkipped += earlier.picturesSkipped;
        robotsRefused += earlier.robotsRefused;
        bytesSaved += earlier.bytesSaved;
        for (std::size_t i = 0; i < kNotTakenReasons; ++i)
            notTaken[i] += earlier.notTaken[i];
    }

    [[nodiscard]] RunFigures Figures() const
    {
        RunFigures figures{activeConnections,  pagesQueued,       picturesQueued,   pagesDownloaded,
                           picturesDownloaded, duplicatePictures, picturesFiltered, pageErrors,
                           pictureErrors,      picturesSkipped,   robotsRefused};
        for (std::size_t i = 0; i < kNotTakenReasons; ++i)
            figures.notTaken[i] = notTaken[i];
        figures.bytesSaved = bytesSaved;
        return figures;
    }
};

} // namespace fotorake
