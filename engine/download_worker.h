#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/link_sink.h"
#include "engine/finished_link.h"
#include "engine/robots_rules.h"
#include "engine/transfer.h"
#include "engine/transfer_script_fetcher.h"
#include "model/picture_addresses.h"
#include "picture/thumbnailer.h"
#include "platform/event.h"
#include "platform/link_record.h"

namespace fotorake
{

class LinkStore;
class PageAnalysis;
struct RunContext;

// One connection of a run: a thread that takes links from the link store, fetches each with its own
// HTTP client, hands pages to its page analysis and records the pictures the transfer stored. Failed
// attempts are retried and broken pictures resumed; the final failure of a link goes to the error log.
// An idle worker wakes as soon as the link store has links waiting; the control thread stops it
// (RequestStop). Every wait is cancellable, so a stop never needs to kill the thread.
class DownloadWorker
{
public:
    DownloadWorker(RunContext& run, PageAnalysis& analyser, int connection, int thumbWidth, int thumbHeight);
    ~DownloadWorker();
    DownloadWorker(const DownloadWorker&) = delete;
    DownloadWorker& operator=(const DownloadWorker&) = delete;

    // Starts the thread; throws std::system_error when it cannot be made.
    void Start();
    void Join();

    // Any thread: the worker stops at its next check, and a transfer in progress fails at once. A link
    // it had not finished goes back into the queue.
    void RequestStop();
    // The thread has ended (stopped, or out of memory).
    [[nodiscard]] bool HasEnded() const { return ended_; }

    Event abortEvent{Event::Reset::Auto}; // set with the quit flag: stop

private:
    enum class Outcome
    {
        Next,     // the link is done with; take the next
        Finished, // the link is done with after a connection: the pause between connections follows
        Retry,    // attempt the link again
        Stop,     // asked to stop: end the thread
    };

    // The page analysis offers its links to the link store through this.
    class LinkStoreSink final : public LinkSink
    {
    public:
        explicit LinkStoreSink(DownloadWorker& owner) : owner_(owner) {}
        void AddLink(LinkRecord& link) override;

        int offered = 0; // links offered since the last finished link was reported

    private:
        DownloadWorker& owner_;
    };

    // One link while it is processed.
    struct LinkState
    {
        LinkRecord link;
        std::string host; // HostKeyOf the URL as it was taken
        int attempt = 0;
        bool scripts = true;
        bool partial = false;        // an earlier attempt stored part of a picture
        std::uint32_t expected = 0;  // that attempt's Content-Length
        std::string resumeName;      // that picture's stored name
        std::string storedThisLink;  // the stored name of a picture file this link's transfers made
        std::int32_t robotsCode = 0; // why robots.txt refused the link
        bool putBack = false;        // the link went back into the queue
        bool pictureKept = false;    // its picture was stored, or is in the library already
    };

    void Run();
    void Configure();
    // False when asked to stop while idle.
    [[nodiscard]] bool WaitForWork();
    // False when asked to stop.
    [[nodiscard]] bool WorkUntilEmpty();
    [[nodiscard]] Outcome ProcessLink(LinkRecord link, std::string host);
    [[nodiscard]] Outcome HandleLink(LinkState& state);
    enum class RobotsVerdict
    {
        Allowed,
        Refused,
        Deferred, // the host's robots.txt could not be read yet: the host rests and the link went back
        Stopped,
    };
    struct RobotsFetch
    {
        enum class End
        {
            Read,        // `rules` holds what the host says (nothing refused when it has no file)
            Unreachable, // the server failed to give its rules
            Stopped,
        };
        End end = End::Read;
        RobotsRules rules;
        std::optional<std::chrono::seconds> retryAfter;
    };
    // Whether the host's robots.txt lets us fetch the link; fetches the rules when the run has none yet
    // (worker_politeness.cpp). A refused link is counted, and logged once per host. A host whose server
    // fails to give its rules rests and is asked again, up to the run's retries; then all its links are
    // refused.
    [[nodiscard]] RobotsVerdict CheckRobots(LinkState& state);
    [[nodiscard]] RobotsFetch FetchRobots(const std::string& host);
    // Makes fetched rules the host's for the run: its pause begins and a capped Crawl-delay is said.
    void StoreRobots(const std::string& host, RobotsRules rules);
    // Whether a style sheet of the page being analysed may be fetched: within the page scope and
    // allowed by its host's robots.txt (fetched when the run has none yet). A refusal is reported.
    [[nodiscard]] bool SheetAllowed(const std::string& url);
    // Tells the observer of an address the page's scripts fetched, for the log.
    void ReportScriptFetch(const std::string& url, const ScriptboxFetchAnswer& answer);
    void ReportCappedCrawlDelay(const std::string& host, const RobotsRules& rules);
    // Waits for the host's turn after its pause became known; false when asked to stop meanwhile.
    [[nodiscard]] bool WaitForHostTurn(const std::string& host);
    // A 429 or 503 answer: the host rests and the link goes back; empty once the link has spent its
    // attempts, when it fails like any other answer.
    [[nodiscard]] std::optional<Outcome> BackOff(LinkState& state);
    [[nodiscard]] Outcome AfterTransfer(LinkState& state, TransferResult result);
    [[nodiscard]] Outcome RecordPicture(LinkState& state, std::int64_t received, const std::string& storedName);
    // Queues the address a redirection names, which the link becomes; 0, or why it was not followed.
    [[nodiscard]] std::int32_t FollowRedirection(LinkState& state);

    // Ends an attempt that raised activeConnections.
    [[nodiscard]] Outcome FinishAttempt();
    // Ends an attempt that raised activeConnections because the run is stopping: the link goes back.
    [[nodiscard]] Outcome StopAttempt(LinkState& state);
    // Puts an unfinished link back, without the part of a picture it left behind.
    void PutBack(LinkState& state);
    void DiscardStoredPicture(LinkState& state);
    // Hands the link store the previews the page being analysed shows inside links to their originals,
    // before the page offers its first link.
    void NotePreviewPairs();
    // Notes the page's pairs in the picture folder.
    void RecordPreviewPairs();
    // A link taken from the queue is done with; the previews that waited on it as their original are
    // dropped, or fetched when it was not kept.
    void SettleOriginal(const std::string& takenUrl, const LinkState& state);
    void LogFailure(const LinkRecord& link, std::int32_t code);
    // Offers a found link to the link store; one it does not queue is reported with its reason.
    void OfferLink(LinkRecord& link);
    // Tells the observer what became of a link (download_thread_report.cpp).
    // `httpStatus` when the transfer has answered other requests since the link's own.
    void ReportFinished(LinkOutcome outcome, const LinkRecord& link, std::int64_t bytes,
                        std::string_view storedName = {}, std::int32_t code = 0,
                        std::optional<int> httpStatus = std::nullopt);
    // Counts a link the crawl does not take under its reason and tells the observer.
    void ReportNotTaken(std::string_view url, NotTakenReason reason, std::string_view detail, int httpStatus = 0,
                        std::int64_t bytes = 0);
    [[nodiscard]] std::int32_t FailureCode() const;

    [[nodiscard]] bool StopAsked() const { return quit_ || abortEvent.IsSet(); }
    // The pause between connections; true when a stop was asked meanwhile.
    [[nodiscard]] bool PauseInterrupted();

    RunContext& run_;
    PageAnalysis& analyser_;
    const int connection_;
    const int thumbWidth_;
    const int thumbHeight_;

    Transfer transfer_;
    LinkStoreSink linkSink_;
    TransferScriptFetcher scriptFetcher_{transfer_};
    // Style sheets are fetched within the page scope and robots.txt, like pages.
    TransferScriptFetcher sheetFetcher_{transfer_, [this](const std::string& url) { return SheetAllowed(url); }};
    // And so is what the page's scripts fetch.
    TransferScriptFetcher scriptRequestFetcher_{transfer_,
                                                [this](const std::string& url) { return SheetAllowed(url); }};
    Thumbnailer thumbnailMaker_;
    std::vector<char> page_;
    std::vector<AddressPair> pagePairs_; // normalised
    bool pairsNoted_ = true;             // for the page being analysed

    std::atomic<bool> quit_{false};
    std::atomic<bool> ended_{false};
    std::int32_t retries_ = 1;
    std::chrono::milliseconds delay_{100};
    bool robots_ = true;
    std::string currentUrl_;
    std::int32_t currentTask_ = 0;
    std::thread thread_;
};

} // namespace fotorake
