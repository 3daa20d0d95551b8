#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/connection_board.h"
#include "engine/pause_reserve.h"
#include "engine/run_counters.h"
#include "engine/run_totals_file.h"
#include "model/system_options.h"
#include "platform/event.h"

namespace fotorake
{

class RunController;
class LinkStore;
class CurlCookieShare;
class PageAnalysis;
class DecoderPool;
class ScriptboxPool;
class PictureRecorder;
class Prompter;
class RunObserver;
class StoredNameIndex;
struct RunContext;

// How a run ended.
enum class RunEnd
{
    None,      // no run
    Completed, // the crawl ran dry
    Aborted,
    Paused,        // by the user or because the disk ran short; the pause state was saved
    PausedUnsaved, // paused, but the pause state could not be saved: a later run cannot resume it
    NoWorkers,     // not one download worker could be made
};

// What the monitor shows once a second.
struct RunSample
{
    RunFigures figures;
    std::chrono::milliseconds elapsed{0};
    double totalKilobytes = 0; // updated every third second
    double speed = 0;          // kilobytes per second over the last three seconds
    // One per connection while a run goes on; figures.activeConnections counts the busy ones among them.
    std::vector<ConnectionActivity> connections;
};

// What a run is launched with; the front end fills it after the start sequence prepared the link store.
struct RunLaunch
{
    int connections = 5;
    SystemOptions options; // as this run uses them
    std::filesystem::path pictureFolder;
    const StoredNameIndex* storedNames = nullptr;
    // Where the run records the pictures it stores: the picture database.
    PictureRecorder* pictures = nullptr;
    std::string trustedAuthorityFile;
    // The script sandbox helper; empty: pages are analysed from their markup alone.
    std::filesystem::path scriptbox;
    // The most bytes of one picture that are read; 0: as many as a picture record can hold. Tests
    // lower it.
    std::int64_t pictureSizeCap = 0;
    // Present when the run resumes a paused one: its error log is kept and its figures count on from
    // these.
    std::optional<RunTotals> resumed;
};

// The engine side of the monitor: launches a run (error log, counters, control thread), samples the
// counters once a second, pauses the run when the disk runs short of space (checked every sixth second
// and before each picture is stored), and closes the run: the pause state saved or the pause files
// deleted, the link store reset, the end message shown and the error log closed. Disk space for the
// pause files is held back while the run goes on and given back just before they are written. Launch,
// Pause, Abort and FinishRun run on the front end's thread; Pause may also come from the monitor's own
// sampler and from the workers' disk checks.
class RunMonitor
{
public:
    RunMonitor(LinkStore& links, RunCounters& counters, RunObserver& observer, Prompter& prompter);
    ~RunMonitor();
    RunMonitor(const RunMonitor&) = delete;
    RunMonitor& operator=(const RunMonitor&) = delete;

    // True when the run was launched; the observer's RunEnded follows when it has ended.
    [[nodiscard]] bool Launch(RunLaunch launch);
    // Ask the run to end; both return at once.
    void Pause();
    void Abort();
    // After RunEnded: joins the run's threads and closes the run. Returns how it ended.
    RunEnd FinishRun();

    [[nodiscard]] bool IsRunning() const;
    [[nodiscard]] RunSample Sample() const;
    // Bytes received in the run so far (all of them once the run is finished).
    [[nodiscard]] std::int64_t BytesTotal() const;
    // The front end's observer, which also hears of the links a resumed run's pause state no longer takes.
    [[nodiscard]] RunObserver& Observer() const { return observer_; }

    // Test seams: free megabytes of the folder's disk (none when unknown) and the sampling period.
    std::function<std::optional<std::int64_t>(const std::filesystem::path&)> freeMegabytes;
    std::chrono::milliseconds tick{1000};

private:
    enum class Reason
    {
        None,
        Running,
        Abort,
        Pause,
    };

    void RequestEnd(Reason reason);
    void SampleLoop();
    void TakeBytes(bool updateSpeed);
    void CheckFreeSpace();
    // Called on worker threads too: false, with the run pausing, when the disk is short of space.
    [[nodiscard]] bool DiskHasRoom();
    void DiskFull();
    // Grows the space held for the pause files with the run's state.
    void KeepPauseReserve();
    [[nodiscard]] std::int64_t PauseReserveWanted();
    [[nodiscard]] RunEnd SavePausedState();
    // Beside the pause state: the figures the resuming run counts on from.
    void SaveRunTotals();
    // However the run ended: a paused or aborted run's stored pictures count as stored too.
    void SaveHarvestedAddresses();
    void DeletePauseFiles() const;
    void StopSampler();
    void Discard();

    LinkStore& links_;
    RunCounters& counters_;
    RunObserver& observer_;
    Prompter& prompter_;

    mutable std::mutex lock_; // guards the run's objects
    std::unique_ptr<RunContext> context_;
    std::unique_ptr<CurlCookieShare> cookies_;
    std::unique_ptr<ConnectionBoard> connectionBoard_;
    std::unique_ptr<ScriptboxPool> scriptbox_;
    std::unique_ptr<DecoderPool> decoders_;
    std::vector<std::unique_ptr<PageAnalysis>> analysers_;
    std::unique_ptr<RunController> control_;
    std::filesystem::path pictureFolder_;
    std::int64_t freeSpaceLimit_ = 0;
    int connections_ = 0;
    PauseReserve pauseReserve_; // used by the sampler while the run goes on, then by FinishRun

    std::atomic<Reason> reason_{Reason::None};
    std::atomic<bool> diskFull_{false};
    std::chrono::steady_clock::time_point startTime_;
    std::atomic<std::int64_t> bytesTotal_{0};
    std::int64_t carriedBytesSaved_ = 0; // the saved bytes of the part of the run before its pause
    mutable std::mutex sampleLock_;
    RunSample sample_;
    Event samplerStop_{Event::Reset::Manual};
    std::thread sampler_;
};

} // namespace fotorake
