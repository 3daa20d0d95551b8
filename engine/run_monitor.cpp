/*
 * Drives a run from launch to its end: Launch builds the run's context, cookie share, connection
 * board, decoder and optional script pools, one page analyser per connection and a RunController,
 * then starts the sampler thread and the controller. The sampler folds received bytes into the
 * totals and speed, checks free disk space and keeps the pause reserve sized; either check can
 * pause the run. Pause and Abort only record a reason and stop the controller; FinishRun joins it,
 * acts on that reason and tears everything down. lock_ guards the controller and what it uses;
 * sampleLock_ guards the shown sample.
 */
#include "engine/run_monitor.h"

#include <algorithm>
#include <system_error>

#include "analysis/page_analysis.h"
#include "analysis/scriptbox_pool.h"
#include "engine/curl_client.h"
#include "engine/link_store.h"
#include "engine/pause_entry.h"
#include "engine/run_context.h"
#include "engine/run_controller.h"
#include "engine/run_observer.h"
#include "engine/scriptbox_settings.h"
#include "model/picture_folder.h"
#include "model/saved_bandwidth.h"
#include "picture/decoder_pool.h"
#include "picture/decoder_program.h"
#include "platform/prompter.h"
#include "platform/user_text.h"

namespace fotorake
{

namespace
{
constexpr int kSampleTicks = 3;    // the kilobyte total and the speed move every third second
constexpr int kDiskCheckTicks = 6; // free space is checked every sixth second
constexpr double kBytesPerKilobyte = 1024.0;
constexpr std::int64_t kBytesPerMegabyte = 1024 * 1024;
// Queued links are reckoned at about a kilobyte each of the disk they will need.
constexpr std::int64_t kLinksPerMegabyte = 1024;
constexpr std::string_view kPauseBaseName = "Pause";
constexpr std::string_view kPauseReserveFile = "Pause.reserve";
// Held beyond the pause state's present size: the queue grows between two samples, and every worker
// puts its link back when the run stops.
constexpr std::int64_t kReserveMargin = 256 * 1024;

// Whole megabytes available, truncated (1.5 MiB gives 1); empty when the file system cannot be
// asked, which DiskHasRoom takes as room.
std::optional<std::int64_t> FreeMegabytesOnDisk(const std::filesystem::path& folder)
{
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error)
        return std::nullopt;
    return static_cast<std::int64_t>(space.available / kBytesPerMegabyte);
}
} // namespace

RunMonitor::RunMonitor(LinkStore& links, RunCounters& counters, RunObserver& observer, Prompter& prompter)
    : freeMegabytes(FreeMegabytesOnDisk), links_(links), counters_(counters), observer_(observer), prompter_(prompter)
{
}

RunMonitor::~RunMonitor()
{
    // An unfinished run is aborted, not paused, so no pause state is saved here.
    if (control_)
    {
        Abort();
        control_->Join();
    }
    StopSampler();
}

bool RunMonitor::Launch(RunLaunch launch)
{
    std::lock_guard lock(lock_);
    if (control_)
        return false;
    // A launch asking for 0 connections gets 1; one asking for 80 gets 50.
    const int connections = std::clamp(launch.connections, 1, RunController::kMaxWorkers);
    pictureFolder_ = launch.pictureFolder;
    const ErrorLog::Rows logRows = launch.resumed ? ErrorLog::Rows::Kept : ErrorLog::Rows::Fresh;
    // A log that cannot be opened ends the launch unless the prompter's yes/no question is
    // answered yes; a resumed run keeps the rows already logged.
    if (!links_.OpenLog(pictureFolder_ / kErrorLogFile, logRows) && !prompter_.AskYesNo(user_text::kNoLogFile))
        return false;

    freeSpaceLimit_ = launch.options.freeSpace;
    connections_ = connections;
    // Without a reserve the run still goes on: the pause files then take their chance on the disk.
    if (pauseReserve_.Open(pictureFolder_ / kPauseReserveFile))
        (void)pauseReserve_.Keep(PauseReserveWanted());
    cookies_ = std::make_unique<CurlCookieShare>();
    connectionBoard_ = std::make_unique<ConnectionBoard>(connections);
    // The lambdas reach back into this monitor, so the context must not outlive it; decoders is
    // filled in below, once the pool exists.
    context_ = std::make_unique<RunContext>(
        RunContext{links_, counters_, observer_, std::move(launch.options), pictureFolder_, launch.storedNames,
                   cookies_.get(), std::move(launch.trustedAuthorityFile), launch.pictureSizeCap,
                   [this] { return DiskHasRoom(); }, [this] { DiskFull(); }, launch.pictures, connectionBoard_.get()});
    if (!launch.scriptbox.empty())
    {
        const ScriptboxPoolOptions scriptbox =
            ScriptboxPoolOptionsFrom(context_->options, launch.scriptbox, static_cast<std::size_t>(connections));
        scriptbox_ = std::make_unique<ScriptboxPool>(scriptbox, [this](const std::string& message)
                                                     { observer_.RunMessage(message); });
    }
    DecoderPoolOptions decoders;
    decoders.program = DecoderProgram();
    decoders.maxHelpers = static_cast<std::size_t>(connections);
    decoders_ =
        std::make_unique<DecoderPool>(decoders, [this](const std::string& message) { observer_.RunMessage(message); });
    context_->decoders = decoders_.get();
    for (int c = 0; c < connections; ++c)
        analysers_.push_back(std::make_unique<PageAnalysis>(scriptbox_.get()));
    std::vector<PageAnalysis*> analysers;
    for (const auto& analyser : analysers_)
        analysers.push_back(analyser.get());
    // The workers get thumbnails 10 smaller in each dimension than the options say: 160 by 120
    // becomes 150 by 110.
    const int thumbWidth = static_cast<int>(context_->options.thumbWidth) - 10;
    const int thumbHeight = static_cast<int>(context_->options.thumbHeight) - 10;
    control_ = std::make_unique<RunController>(*context_, analysers, thumbWidth, thumbHeight);

    const RunTotals carried = launch.resumed.value_or(RunTotals{});
    // The queue figures are left alone because the queue was already filled and counted; the rest
    // start from zero, then from the resumed run's figures.
    counters_.ResetForLaunch();
    counters_.Carry(carried.figures);
    carriedBytesSaved_ = carried.figures.bytesSaved;
    diskFull_ = false;
    bytesTotal_ = carried.bytes;
    {
        std::lock_guard sampleLock(sampleLock_);
        sample_ = {};
        sample_.totalKilobytes = static_cast<double>(carried.bytes) / kBytesPerKilobyte;
    }
    // Moving the start back by the carried time keeps elapsed counting on: with 90 seconds
    // carried, a sample at once shows 90 seconds.
    startTime_ = std::chrono::steady_clock::now() - carried.elapsed;
    // Set before the threads start, so Sample and BytesTotal read live counters from the first
    // moment.
    reason_ = Reason::Running;
    try
    {
        samplerStop_.Clear();
        sampler_ = std::thread([this] { SampleLoop(); });
        control_->Start();
    }
    catch (const std::system_error&)
    {
        // The sampler may have started before the controller failed, so it is joined before the
        // parts it reads are discarded.
        StopSampler();
        Discard();
        reason_ = Reason::None;
        return false;
    }
    return true;
}

// The controller goes first: its destructor stops and joins a live thread, which still uses the
// analysers, pools, context and cookie share released after it.
void RunMonitor::Discard()
{
    pauseReserve_.Release();
    control_.reset();
    analysers_.clear();
    scriptbox_.reset();
    decoders_.reset();
    context_.reset();
    cookies_.reset();
    connectionBoard_.reset();
    links_.CloseLog();
}

void RunMonitor::Pause()
{
    RequestEnd(Reason::Pause);
}

void RunMonitor::Abort()
{
    RequestEnd(Reason::Abort);
}

void RunMonitor::RequestEnd(Reason reason)
{
    std::lock_guard lock(lock_);
    if (!control_)
        return;
    // Stored before Stop so FinishRun acts on it; a later request overwrites an earlier one.
    reason_ = reason;
    control_->Stop();
}

bool RunMonitor::IsRunning() const
{
    return reason_ != Reason::None;
}

RunEnd RunMonitor::FinishRun()
{
    // The sampler is stopped before lock_ is taken: it can call DiskFull, whose Pause takes lock_,
    // so joining it under that lock could wait for ever.
    StopSampler();
    std::lock_guard lock(lock_);
    if (!control_)
        return RunEnd::None;
    control_->Join();
    const bool noWorkers = control_->HadNoWorkers();
    // The last bytes are counted without touching the speed, and the final figures are frozen in
    // sample_, which Sample returns once reason_ is None.
    TakeBytes(false);
    {
        std::lock_guard sampleLock(sampleLock_);
        sample_.figures = counters_.Figures();
        sample_.elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime_);
    }

    RunEnd end = RunEnd::Completed;
    if (noWorkers)
    {
        // Nothing ran: a saved pause state stays for the next attempt.
        links_.ResetLinks();
        prompter_.ShowMessage(user_text::kNoDownloadThread);
        end = RunEnd::NoWorkers;
    }
    else if (reason_ == Reason::Pause)
    {
        end = SavePausedState();
    }
    else
    {
        // A finished or aborted run needs neither the reserve nor any pause files left from an
        // earlier pause.
        pauseReserve_.Release();
        const bool aborted = reason_ == Reason::Abort;
        links_.ResetLinks();
        prompter_.ShowMessage(aborted ? user_text::kDownloadAborted : user_text::kDownloadCompleted);
        DeletePauseFiles();
        end = aborted ? RunEnd::Aborted : RunEnd::Completed;
    }
    SaveHarvestedAddresses();
    // Only this part of the run: what the part before a pause saved was added when that part ended.
    // A failure loses one run's figure for the report, nothing else.
    static_cast<void>(AddSavedBandwidth(pictureFolder_, counters_.bytesSaved - carriedBytesSaved_));
    // Torn down only after every outcome has used the links and the folder; reason_ is cleared
    // last, so IsRunning stays true until then.
    Discard();
    reason_ = Reason::None;
    return end;
}

RunEnd RunMonitor::SavePausedState()
{
    // The state is saved before anything else: the space held back for it is given back first.
    pauseReserve_.Release();
    std::error_code error;
    // Only a result of 1 counts as saved; otherwise error holds the cause shown to the user.
    const bool saved = links_.SavePauseState(pictureFolder_ / kPauseBaseName, nullptr, &error) == 1;
    links_.ResetLinks();
    if (saved)
    {
        SaveRunTotals();
        prompter_.ShowMessage(diskFull_ ? user_text::kDiskFullPaused : user_text::kDownloadPaused);
        return RunEnd::Paused;
    }
    prompter_.ShowMessage(
        UserText(diskFull_ ? user_text::kDiskFullPausedUnsaved : user_text::kPausedUnsaved, {error.message()}));
    return RunEnd::PausedUnsaved;
}

void RunMonitor::SaveRunTotals()
{
    RunTotals totals;
    {
        std::lock_guard sampleLock(sampleLock_);
        // The figures frozen by FinishRun, not the live counters.
        totals.figures = sample_.figures;
        totals.elapsed = sample_.elapsed;
    }
    totals.bytes = bytesTotal_;
    // Without the figures the resumed run counts from zero, never from an earlier pause's figures.
    if (!WriteRunTotalsFile(pictureFolder_ / kPauseTotalsFile, totals))
    {
        std::error_code ignored;
        std::filesystem::remove(pictureFolder_ / kPauseTotalsFile, ignored);
    }
}

void RunMonitor::SaveHarvestedAddresses()
{
    std::error_code error;
    if (!links_.Harvested().Save(pictureFolder_, error))
        prompter_.ShowMessage(UserText(user_text::kHarvestedNotSaved, {error.message()}));
}

void RunMonitor::DeletePauseFiles() const
{
    std::error_code ignored;
    std::filesystem::remove(pictureFolder_ / kPauseVisitedFile, ignored);
    std::filesystem::remove(pictureFolder_ / kPauseQueueFile, ignored);
    std::filesystem::remove(pictureFolder_ / kPauseLongFieldsFile, ignored);
    std::filesystem::remove(pictureFolder_ / kPauseHeldPreviewsFile, ignored);
    std::filesystem::remove(pictureFolder_ / kPauseTotalsFile, ignored);
}

RunSample RunMonitor::Sample() const
{
    RunSample sample;
    {
        std::lock_guard lock(sampleLock_);
        sample = sample_;
    }
    if (reason_ == Reason::None)
        return sample;
    // While running, the sample is rebuilt from the live counters; the stored one only supplies
    // kilobytes and speed.
    sample.figures = counters_.Figures();
    sample.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime_);
    // The count is taken from the same moment as the rows, so the two never disagree.
    std::lock_guard lock(lock_);
    // lock_ keeps Discard, which FinishRun runs under it, from destroying the board during the
    // snapshot.
    if (connectionBoard_)
    {
        sample.connections = connectionBoard_->Snapshot();
        sample.figures.activeConnections = BusyConnections(sample.connections);
    }
    return sample;
}

std::int64_t RunMonitor::BytesTotal() const
{
    return bytesTotal_ + (reason_ != Reason::None ? counters_.bytesReceived.load() : 0);
}

void RunMonitor::StopSampler()
{
    samplerStop_.Set();
    if (sampler_.joinable())
        sampler_.join();
}

void RunMonitor::SampleLoop()
{
    int sampleTick = 0;
    int diskTick = 0;
    // One pass per tick until StopSampler sets the event; the reserve is resized on every pass.
    while (!samplerStop_.WaitFor(tick))
    {
        if (++sampleTick == kSampleTicks)
        {
            sampleTick = 0;
            TakeBytes(true);
        }
        if (++diskTick == kDiskCheckTicks)
        {
            diskTick = 0;
            CheckFreeSpace();
        }
        KeepPauseReserve();
    }
}

std::int64_t RunMonitor::PauseReserveWanted()
{
    const std::int64_t state = links_.PauseStateBytes();
    // The state's present size plus a quarter, one pause entry per connection and the margin: a
    // 400000-byte state with 4 connections wants 400000 + 100000 + 4 entries + 262144 bytes.
    return state + state / 4 + static_cast<std::int64_t>(kPauseEntrySize) * connections_ + kReserveMargin;
}

void RunMonitor::KeepPauseReserve()
{
    // A disk that cannot hold the reserve cannot hold the pause files much longer.
    if (pauseReserve_.IsOpen() && !pauseReserve_.Keep(PauseReserveWanted()))
        DiskFull();
}

// Called by the sampler and, once it is stopped, by FinishRun, so bytesTotal_ has one writer at a
// time. The speed is kilobytes per tick over three ticks: 307200 bytes gives 100.
void RunMonitor::TakeBytes(bool updateSpeed)
{
    // One exchange, so that no byte received between reading and zeroing is lost.
    const std::int64_t bytes = counters_.bytesReceived.exchange(0);
    bytesTotal_ += bytes;
    std::lock_guard lock(sampleLock_);
    sample_.totalKilobytes += static_cast<double>(bytes) / kBytesPerKilobyte;
    if (updateSpeed)
        sample_.speed = static_cast<double>(bytes) / (kBytesPerKilobyte * kSampleTicks);
}

void RunMonitor::CheckFreeSpace()
{
    (void)DiskHasRoom();
}

bool RunMonitor::DiskHasRoom()
{
    // Called on the sampler thread and, through roomToStore, on workers' threads.
    const std::optional<std::int64_t> free = freeMegabytes(pictureFolder_);
    if (!free)
        return true;
    // Queued links take their share: 500 MB free with 20480 queued leaves 480, which pauses the
    // run when the limit is 500.
    const std::int64_t room = *free - links_.QueuedCount() / kLinksPerMegabyte;
    if (room >= freeSpaceLimit_)
        return true;
    DiskFull();
    return false;
}

void RunMonitor::DiskFull()
{
    // The flag picks the disk-full pause messages; Pause does nothing once the controller is gone.
    diskFull_ = true;
    Pause();
}

} // namespace fotorake
