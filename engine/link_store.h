#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/error_log.h"
#include "engine/harvested_addresses.h"
#include "engine/host_gate.h"
#include "engine/preview_hold.h"
#include "engine/robots_cache.h"
#include "engine/run_counters.h"
#include "engine/run_task_record.h"
#include "engine/scope_check.h"
#include "engine/visited_set.h"
#include "model/picture_addresses.h"
#include "platform/event.h"
#include "platform/link_record.h"

namespace fotorake
{

class PauseLoadProgress;
class RunObserver;

// What became of a link offered to the link store.
struct LinkOffer
{
    bool queued = false;
    // A preview kept back until its original is settled (a task that takes originals).
    bool held = false;
    // Why it was not queued; none when the store is stopped or memory ran out.
    std::optional<NotTakenReason> reason{};
    std::string_view detail{}; // a fixed text
    // Previews held for an original that an earlier run stored: not taken.
    std::vector<std::string> droppedPreviews{};
};
class WriteFaults;

enum class PauseLoadResult : std::int32_t
{
    OpenFailed = 0, // a pause file is missing, damaged or unreadable
    Loaded = 1,
    Cancelled = 2,
};

// The crawl queue of a run. Pictures are served before pages, the one found last first, so that a
// page's pictures are stored before its links fan out; pages are served in the order they were found,
// which visits a task breadth-first. Each link (URL plus form data) is accepted at most once per run.
// Every operation is atomic under the queue lock; the error log has its own lock and no operation
// holds both. Workers call AddLink, GetNextLink and RequeueLink from their threads; the run start and
// the pause files run on the front end's thread while no run is active.
class LinkStore
{
public:
    explicit LinkStore(RunCounters& counters) : counters_(counters) {}
    LinkStore(const LinkStore&) = delete;
    LinkStore& operator=(const LinkStore&) = delete;

    // 1 when the link was queued, 0 when refused. Normalises link.url and sets link.classHint to 0 in the
    // caller's record.
    std::int32_t AddLink(LinkRecord& link);
    // The same, with the reason a link was not queued.
    LinkOffer OfferLink(LinkRecord& link);
    // The front link, removed from the queue; taskId -2 when the queue is empty or the store is stopped.
    // A link whose host may not be fetched now (Hosts) is passed over for the next link of another host;
    // taskId -2 too when every waiting link is passed over. A link handed out is in its taker's hands
    // until ReleaseLink.
    [[nodiscard]] LinkRecord GetNextLink();
    // The taker of a link is done with it: finished, or put back with RequeueLink before this call.
    // `host` is HostKeyOf the URL it was given.
    void ReleaseLink(const std::string& host = {});
    // Puts back, at the end of the queue, a link a worker did not finish because the run stopped; its
    // digest is already visited. A link of no followed class is dropped. 0 only when memory ran out.
    std::int32_t RequeueLink(const LinkRecord& link);
    // Empties the queue and the visited set and forgets the scope caches. The stop flag and the run
    // counters are left to the run start.
    std::int32_t ResetLinks();

    // An update run: a link to an address from which an earlier run stored a picture is not queued but
    // counted as skipped. Those addresses only ever gave pictures, so pages are still fetched.
    void SkipHarvested(bool skip) { skipHarvested_ = skip; }
    // The addresses the project's runs stored pictures from; workers add to them.
    [[nodiscard]] HarvestedAddresses& Harvested() { return harvested_; }

    // A page of a task that takes originals showed these previews inside links to their originals
    // (addresses normalised): from now on such a preview waits on its original, which is tried first.
    void NotePreviewPairs(std::int32_t taskId, std::span<const AddressPair> pairs);
    // A link taken from the queue is done with: when it is a known original, its previews are dropped
    // (it was stored, or is in the library) or released into the queue (it failed or was refused).
    // Returns the previews dropped.
    [[nodiscard]] std::vector<std::string> SettleOriginal(const std::string& url, std::int32_t taskId, bool stored);

    // While stopped, nothing is added and nothing is handed out.
    void SetStopped(bool stopped) { stopped_ = stopped; }
    [[nodiscard]] bool IsStopped() const { return stopped_; }
    // Links in the queue; read without the lock, so a moment old.
    [[nodiscard]] std::int32_t QueuedCount() const { return queuedCount_; }
    // Signalled while links wait in the queue, so that idle workers take them at once.
    [[nodiscard]] Event& LinksWaiting() { return linksWaiting_; }
    // Signalled while the crawl is dry: no link queued and none in a taker's hands. Only a link in hand
    // can bring new links, so a dry crawl during a run is complete.
    [[nodiscard]] Event& CrawlDry() { return crawlDry_; }
    // The same, known exactly under the lock.
    [[nodiscard]] bool IsDry();
    [[nodiscard]] std::size_t VisitedCount();
    // The bytes the pause files would take now.
    [[nodiscard]] std::int64_t PauseStateBytes();

    // The run-time task table, filled by the run start before any worker runs and left unchanged
    // while a run is active, so the scope check and the workers read it without a lock.
    void SetRunTasks(std::vector<RunTaskRecord> tasks);
    [[nodiscard]] const RunTaskRecord* FindRunTask(std::int32_t taskId) const;

    [[nodiscard]] ScopeClass CheckScope(std::string_view url, std::string_view referrer, std::int32_t taskId,
                                        std::int32_t level, std::int32_t classHint);
    [[nodiscard]] bool MatchFilter(FilterList list, std::int32_t taskId, std::string_view filterText,
                                   std::string_view subject);
    [[nodiscard]] bool InPageScope(std::string_view url, std::string_view referrer, std::int32_t taskId);

    // The pause files are baseName + ".m01" (visited digests) and baseName + ".m02" (the queue), and ours,
    // ".m03", keeps the addresses the queue file cuts (pause_long_fields.h), and ".m04" the previews
    // held for their originals (preview_hold.h). All are
    // replaced whole; 1 when both were written, 0 otherwise, with the reason in `error` when given.
    std::int32_t SavePauseState(const std::filesystem::path& baseName, WriteFaults* faults = nullptr,
                                std::error_code* error = nullptr);
    // Resets the store and reads the files back; every link is checked against the current scope rules
    // and joins the end of the queue. A link refused is counted as not taken and reported to `observer`,
    // when given, as a link found during the run is. Only regular files are read: one that is missing,
    // not a regular file (a symbolic link, a FIFO) or unreadable gives OpenFailed with the store empty,
    // and what is wrong with it in `problem` when given.
    [[nodiscard]] PauseLoadResult LoadPauseState(const std::filesystem::path& baseName, PauseLoadProgress& progress,
                                                 RunObserver* observer = nullptr, std::string* problem = nullptr);

    // When each host's links may be fetched, and the robots.txt rules of the run; both forget every host
    // with ResetLinks.
    [[nodiscard]] HostGate& Hosts() { return hosts_; }
    [[nodiscard]] RobotsCache& Robots() { return robots_; }

    [[nodiscard]] bool OpenLog(const std::filesystem::path& path, ErrorLog::Rows rows = ErrorLog::Rows::Fresh)
    {
        return log_.OpenLog(path, rows);
    }
    [[nodiscard]] bool LogError(const LinkRecord& link, std::int32_t code) { return log_.LogError(link, code); }
    void CloseLog() { log_.CloseLog(); }

private:
    struct QueuedLink
    {
        LinkRecord link;
        // The queue counter the link was counted in, so that handing it out takes it from the same one.
        bool picture = false;
    };

    void ResetLocked();
    // Brings the two events in line with the queue and the links in hand; caller holds the lock.
    void SignalLocked();
    [[nodiscard]] bool SaveLocked(const std::filesystem::path& baseName, WriteFaults* faults, std::error_code& error);
    [[nodiscard]] PauseLoadResult LoadLocked(const std::filesystem::path& baseName, PauseLoadProgress& progress,
                                             RunObserver* observer, std::string& problem);
    // Queues a link read back from the pause state, or reports why it is refused; caller holds the lock.
    void RestoreQueuedLink(LinkRecord link, PauseLoadProgress& progress, RunObserver* observer);
    void CountQueued(bool picture, std::int32_t change);
    [[nodiscard]] bool TakesOriginals(std::int32_t taskId) const;
    // Queues previews whose originals could not be had, as the links they were; caller holds the lock.
    void ReleasePreviewsLocked(std::vector<LinkRecord> previews);

    RunCounters& counters_;
    std::atomic<bool> stopped_{true};
    std::mutex queueLock_;
    std::deque<QueuedLink> queue_;
    VisitedSet visited_;
    std::atomic<std::int32_t> queuedCount_{0};
    std::int32_t linksInHand_ = 0;
    Event linksWaiting_{Event::Reset::Manual};
    Event crawlDry_{Event::Reset::Manual, true};
    bool waitingSignalled_ = false;
    bool drySignalled_ = true;
    HostGate hosts_;
    RobotsCache robots_;
    // A search that found no link of a free host is not repeated until a link or a host may have become
    // free, or the first resting host wakes.
    bool fruitlessSearch_ = false;
    HostGate::Clock::time_point fruitlessUntil_{};
    std::vector<RunTaskRecord> runTasks_;
    ScopeCheck scope_{runTasks_};
    ErrorLog log_;
    HarvestedAddresses harvested_;
    std::atomic<bool> skipHarvested_{false};
    PreviewHold previews_;
};

} // namespace fotorake
