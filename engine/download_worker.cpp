#include "engine/download_worker.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

#include "analysis/page_analysis.h"
#include "engine/engine_result.h"
#include "engine/entry_url.h"
#include "engine/link_digest.h"
#include "engine/link_store.h"
#include "engine/parsed_url.h"
#include "engine/run_context.h"
#include "engine/run_counters.h"
#include "engine/run_observer.h"
#include "engine/run_picture_record.h"
#include "model/incoming_pictures.h"
#include "model/picture_addresses.h"
#include "model/picture_recorder.h"
#include "model/stored_picture_type.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "platform/url_class.h"
#include "platform/user_text.h"
#include "platform/web_url.h"

namespace fotorake
{

namespace
{
using namespace std::chrono_literals;

// A worker looks for links at least this often even when nobody wakes it.
constexpr auto kIdlePoll = 1000ms;
// Workers yield to the front end and the control thread: they are many and mostly wait on the network.
constexpr int kWorkerNiceness = 2;
// How often a worker looks again when every waiting link belongs to a host that may not be fetched now.
constexpr auto kBusyHostsPoll = 20ms;
// Stored names shorter than this cannot name a picture file: folder, separator and 20 characters.
constexpr std::size_t kStoredNameMinimum = 21;
// Redirections followed in a row, as browsers allow.
constexpr std::int32_t kMostRedirects = 20;
// A Content-Type is sent by the server: a log line shows no more of it than this.
constexpr std::size_t kShownContentType = 80;

// Web-supplied text for a line of a log: control characters (a tab would shift its columns) become
// spaces, and it is cut at a character boundary.
std::string PrintableText(std::string_view text, std::size_t maxBytes)
{
    std::string printable(text.substr(0, Utf8CutLength(text, maxBytes)));
    std::replace_if(
        printable.begin(), printable.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }, ' ');
    return printable;
}

// Gives a taken link back to the store however its processing ends, so that the store knows exactly
// when the crawl is dry.
class LinkInHand
{
public:
    LinkInHand(LinkStore& links, const std::string& host) : links_(links), host_(host) {}
    ~LinkInHand() { links_.ReleaseLink(host_); }
    LinkInHand(const LinkInHand&) = delete;
    LinkInHand& operator=(const LinkInHand&) = delete;

private:
    LinkStore& links_;
    const std::string& host_;
};
} // namespace

void DownloadWorker::LinkStoreSink::AddLink(LinkRecord& link)
{
    if (!owner_.pairsNoted_)
        owner_.NotePreviewPairs();
    owner_.OfferLink(link);
    ++offered;
}

void DownloadWorker::OfferLink(LinkRecord& link)
{
    const LinkOffer offer = run_.links.OfferLink(link);
    if (offer.reason)
        ReportNotTaken(link.url, *offer.reason, offer.detail);
    for (const std::string& preview : offer.droppedPreviews)
        ReportNotTaken(preview, NotTakenReason::Preview, "its original is stored");
}

DownloadWorker::DownloadWorker(RunContext& run, PageAnalysis& analyser, int connection, int thumbWidth, int thumbHeight)
    : run_(run), analyser_(analyser), connection_(connection), thumbWidth_(thumbWidth), thumbHeight_(thumbHeight),
      linkSink_(*this), thumbnailMaker_(run.decoders)
{
}

DownloadWorker::~DownloadWorker()
{
    RequestStop();
    Join();
}

void DownloadWorker::Start()
{
    thread_ = std::thread([this] { Run(); });
}

void DownloadWorker::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void DownloadWorker::RequestStop()
{
    quit_ = true;
    transfer_.RequestStop();
    abortEvent.Set();
}

void DownloadWorker::Run()
{
    // Below the front end and the control thread, which must stay responsive while 50 workers run.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNiceness);
    try
    {
        Configure();
        while (WaitForWork() && WorkUntilEmpty())
        {
        }
    }
    catch (const std::bad_alloc&)
    {
        // The worker ends; the run goes on with the others.
        run_.observer.ConnectionStatus(connection_, user_text::kMemoryLow, std::nullopt);
    }
    ended_ = true;
}

void DownloadWorker::Configure()
{
    const SystemOptions& options = run_.options;
    TransferSettings settings;
    settings.ApplySysOptions(options);
    settings.observer = &run_.observer;
    settings.statusItem = connection_;
    settings.connections = run_.connections;
    settings.counters = &run_.counters;
    settings.storedNames = run_.storedNames;
    settings.cookies = run_.cookies;
    settings.pictureFolder = run_.pictureFolder;
    settings.trustedAuthorityFile = run_.trustedAuthorityFile;
    settings.attempts = 1;
    if (run_.pictureSizeCap > 0)
        settings.pictureSizeCap = run_.pictureSizeCap;
    settings.roomToStore = run_.roomToStore;
    settings.diskFull = run_.diskFull;
    retries_ = static_cast<std::int32_t>(options.retry);
    delay_ = std::chrono::milliseconds(options.PauseMilliseconds());
    robots_ = options.robots != 0;
    // Without a session every link fails and is logged, which tells the user more than a silent stop.
    (void)transfer_.OpenSession(std::move(settings));
    analyser_.SetLinkSink(&linkSink_);
    // External scripts are fetched only when a sandbox can run them.
    analyser_.htmlParser.SetScriptFetcher(analyser_.scriptParser.scriptbox != nullptr ? &scriptFetcher_ : nullptr);
    analyser_.SetExtendedLinks(options.extendedLinks != 0);
    analyser_.extendedPass.SetLargestSrcsetOnly(options.srcsetLargest != 0);
    analyser_.extendedPass.SetStylesheetFetcher(&sheetFetcher_);
    // What the page's scripts fetch goes out no more at once than one host may be asked.
    scriptRequestFetcher_.SetPerRound(static_cast<std::size_t>(std::max<std::int64_t>(options.perHost, 0)));
    scriptRequestFetcher_.SetHostRules(
        &run_.links.Hosts(),
        [this](std::chrono::steady_clock::time_point until)
        {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            return !abortEvent.WaitFor(std::max(wait, std::chrono::milliseconds(0))) && !quit_;
        });
    scriptRequestFetcher_.SetAskedReport([this](const std::string& url, const ScriptboxFetchAnswer& answer)
                                         { ReportScriptFetch(url, answer); });
    analyser_.SetScriptRequestFetcher(&scriptRequestFetcher_);
    thumbnailMaker_.maxWidth = thumbWidth_;
    thumbnailMaker_.maxHeight = thumbHeight_;
    transfer_.SetStatus(kStatusWaiting);
}

bool DownloadWorker::WaitForWork()
{
    if (quit_)
        return false;
    Event* const events[] = {&run_.links.LinksWaiting(), &abortEvent};
    return Event::WaitAny(events, kIdlePoll) != 1 && !quit_;
}

bool DownloadWorker::WorkUntilEmpty()
{
    for (;;)
    {
        if (StopAsked())
            return false;
        LinkRecord link = run_.links.GetNextLink();
        if (link.taskId <= 0)
        {
            if (run_.links.QueuedCount() <= 0)
                return true;
            // The links waiting belong to hosts that rest or are at their cap.
            (void)abortEvent.WaitFor(kBusyHostsPoll);
            continue;
        }
        Outcome outcome = Outcome::Next;
        {
            const std::string host = HostKeyOf(link.url);
            const LinkInHand inHand(run_.links, host);
            outcome = ProcessLink(std::move(link), host);
        }
        // Only now is the connection idle: a fetched page has been analysed, a picture recorded.
        transfer_.SetStatus(kStatusWaiting);
        if (outcome == Outcome::Stop || (outcome == Outcome::Finished && PauseInterrupted()))
            return false;
    }
}

bool DownloadWorker::PauseInterrupted()
{
    return abortEvent.WaitFor(delay_) || quit_;
}

DownloadWorker::Outcome DownloadWorker::ProcessLink(LinkRecord link, std::string host)
{
    LinkState state;
    state.link = std::move(link);
    state.host = std::move(host);
    // A redirection changes the link; its previews wait on the address they were paired with.
    const std::string taken = state.link.url;
    const Outcome outcome = HandleLink(state);
    if (!state.putBack)
        SettleOriginal(taken, state);
    return outcome;
}

void DownloadWorker::SettleOriginal(const std::string& takenUrl, const LinkState& state)
{
    for (const std::string& preview : run_.links.SettleOriginal(takenUrl, state.link.taskId, state.pictureKept))
        ReportNotTaken(preview, NotTakenReason::Preview, "its original was stored");
}

DownloadWorker::Outcome DownloadWorker::HandleLink(LinkState& state)
{
    currentUrl_ = state.link.url;
    currentTask_ = state.link.taskId;
    if (const RunTaskRecord* task = run_.links.FindRunTask(state.link.taskId))
    {
        transfer_.SetTask({.siteUser = std::string(FieldText(task->options.account)),
                           .sitePassword = std::string(FieldText(task->options.password)),
                           .profile = task->profile});
        state.scripts = task->options.scripts != 0;
    }
    // After the task is set: robots.txt is asked for with the account of the link's own task.
    switch (CheckRobots(state))
    {
    case RobotsVerdict::Allowed:
        break;
    case RobotsVerdict::Refused:
        ReportFinished(LinkOutcome::Refused, state.link, 0, {}, state.robotsCode);
        return Outcome::Next;
    case RobotsVerdict::Deferred:
        return Outcome::Next;
    case RobotsVerdict::Stopped:
        PutBack(state);
        return Outcome::Stop;
    }
    for (;;)
    {
        if (StopAsked())
        {
            PutBack(state);
            return Outcome::Stop;
        }
        const int connected = transfer_.Connect(currentUrl_, state.link.referrer);
        if (connected != kEngineOk)
        {
            if (StopAsked() || PauseInterrupted())
            {
                PutBack(state);
                return Outcome::Stop;
            }
            if (++state.attempt < retries_)
                continue;
            LogFailure(state.link, connected);
            return Outcome::Next;
        }
        run_.counters.activeConnections.fetch_add(1);
        TransferResult received;
        if (state.partial && state.resumeName.size() >= kStoredNameMinimum && state.expected > 0)
        {
            received = transfer_.Resume(state.resumeName, state.link.postData);
        }
        else
        {
            received = transfer_.Download({}, state.link.postData);
            if (!transfer_.Response().location.empty())
            {
                if (const std::int32_t refused = FollowRedirection(state); refused != kEngineOk)
                {
                    LogFailure(state.link, refused);
                    return FinishAttempt();
                }
            }
        }
        if (received.bytes > 0 && IsPictureType(transfer_.Facts().type) && transfer_.PassesCurrentProfile() &&
            std::strlen(transfer_.Facts().storeName) >= kStoredNameMinimum)
            state.storedThisLink = transfer_.Facts().storeName;

        const Outcome outcome = AfterTransfer(state, received);
        if (outcome != Outcome::Retry)
            return outcome;
        run_.counters.activeConnections.fetch_sub(1);
    }
}

std::int32_t DownloadWorker::FollowRedirection(LinkState& state)
{
    // As browsers do: a chain that goes on past this is a loop of fresh addresses.
    if (state.link.redirects >= kMostRedirects)
        return kEngineTooManyRedirects;
    const std::string& location = transfer_.Response().location;
    if (location.size() > kLongestAddress)
        return kEngineAddressTooLong;
    // A relative Location names a place on the server that answered.
    const std::optional<std::string> target = ResolveWebAddress(currentUrl_, location);
    LinkRecord redirection;
    redirection.url = target.value_or(location);
    if (!NormaliseEntryUrl(redirection.url) || redirection.url.size() > kLongestAddress)
        return kEngineAddressTooLong;
    std::string answered = currentUrl_;
    if (NormaliseEntryUrl(answered) && answered == redirection.url && state.link.postData.empty())
        return kEngineRedirectLoop;
    redirection.redirects = state.link.redirects + 1;
    redirection.text = state.link.text;
    redirection.referrer = currentUrl_;
    redirection.taskId = state.link.taskId;
    redirection.level = state.link.level + 1;
    OfferLink(redirection);
    state.link = std::move(redirection);
    return kEngineOk;
}

// What a transfer's result means for the link: done with, attempted again, or put back.
DownloadWorker::Outcome DownloadWorker::AfterTransfer(LinkState& state, TransferResult result)
{
    const std::uint32_t contentLength = transfer_.Response().contentLength;
    const int type = transfer_.Facts().type;
    const std::int64_t received = result.bytes;
    const int status = transfer_.HttpStatus();
    // 429 and 503 ask us to slow down; any other answer shows the host is willing again.
    const bool slowDown = status == 429 || status == 503;
    if (status != 0 && !slowDown)
        run_.links.Hosts().Answered(state.host);
    // A page cut at the page bound is analysed as far as it was read.
    bool complete =
        received > 0 && (state.partial ? received >= state.expected : received >= contentLength || transfer_.PageCut());
    if ((type != IMG_UNKNOWN && !transfer_.PassesCurrentProfile()) || transfer_.LastError() != 0)
        complete = false;

    if (complete)
    {
        if (type == IMG_UNKNOWN)
        {
            if (StopAsked())
                return StopAttempt(state);
            const auto length = static_cast<std::size_t>(received);
            page_.resize(length + 1);
            std::memcpy(page_.data(), transfer_.Buffer(), length);
            page_[length] = '\0';
            // The page's sheets and scripts answer on the same transfer: the page's own status is kept.
            const int pageStatus = transfer_.HttpStatus();
            transfer_.SetStatus(kStatusAnalysing);
            const std::int64_t timeout = run_.options.timeout;
            pairsNoted_ = false;
            sheetFetcher_.StartPage(timeout > 0 ? std::chrono::steady_clock::now() + std::chrono::seconds(timeout)
                                                : std::chrono::steady_clock::time_point::max());
            (void)analyser_.Analyse(std::span<char>(page_.data(), length), currentUrl_, state.link.text,
                                    state.link.taskId, state.link.level, state.scripts ? 1 : 0);
            // A stop during the analysis may have cut the page's sheets short: the page goes back, so that
            // a resumed run reads it again.
            if (StopAsked())
            {
                linkSink_.offered = 0;
                return StopAttempt(state);
            }
            RecordPreviewPairs();
            run_.counters.pagesDownloaded.fetch_add(1);
            ReportFinished(LinkOutcome::Page, state.link, received, {}, 0, pageStatus);
        }
        else if (IsPictureType(type))
        {
            const std::string storedName = state.partial ? state.resumeName : std::string(transfer_.Facts().storeName);
            if (RecordPicture(state, received, storedName) == Outcome::Stop)
                return StopAttempt(state);
        }
        return FinishAttempt();
    }

    // The disk is short of space and the run is pausing: the link is fetched again when it resumes.
    if (result.end == TransferEnd::NoRoom)
        return StopAttempt(state);
    if (result.end == TransferEnd::Duplicate)
    {
        run_.links.Harvested().DuplicateFound(LinkDigest(state.link), transfer_.Facts().storeName,
                                              [this] { return transfer_.PictureRecorded(); });
        run_.counters.duplicatePictures.fetch_add(1);
        state.pictureKept = true;
        ReportFinished(LinkOutcome::Duplicate, state.link, 0);
        return FinishAttempt();
    }
    if (result.end == TransferEnd::Refused)
    {
        // Without a Content-Length nothing is known of what was left unread, so nothing is counted.
        if (contentLength > 0)
            run_.counters.bytesSaved.fetch_add(std::max<std::int64_t>(0, contentLength - transfer_.BodyBytesRead()));
        run_.counters.picturesFiltered.fetch_add(1);
        ReportFinished(LinkOutcome::Filtered, state.link, 0);
        return FinishAttempt();
    }
    if (result.end == TransferEnd::NotWanted)
    {
        const std::string sent = PrintableText(transfer_.Response().contentType, kShownContentType);
        const std::string detail = sent.empty() ? std::string("neither a page nor a picture")
                                                : "neither a page nor a picture kind taken (" + sent + ")";
        ReportNotTaken(state.link.url, NotTakenReason::Kind, detail, status);
        return FinishAttempt();
    }
    if (slowDown)
    {
        if (const std::optional<Outcome> rested = BackOff(state))
            return *rested;
    }
    // A transfer cut off because the run is stopping is not a failure of the link: it goes back.
    if (StopAsked())
        return StopAttempt(state);
    bool retry = false;
    if (received > 0)
        retry = state.partial ? received < state.expected : received < contentLength && !state.storedThisLink.empty();
    if (!retry)
    {
        LogFailure(state.link, FailureCode());
        DiscardStoredPicture(state);
        return FinishAttempt();
    }
    run_.observer.RetryPauseBegins(connection_);
    if (PauseInterrupted())
        return StopAttempt(state);
    ++state.attempt;
    if (!state.partial)
    {
        state.partial = true;
        state.expected = contentLength;
        state.resumeName = state.storedThisLink;
    }
    if (state.attempt >= retries_)
    {
        LogFailure(state.link, FailureCode());
        DiscardStoredPicture(state);
        return FinishAttempt();
    }
    return Outcome::Retry;
}

DownloadWorker::Outcome DownloadWorker::RecordPicture(LinkState& state, std::int64_t received,
                                                      const std::string& storedName)
{
    const std::optional<std::filesystem::path> file = IncomingPicturePath(run_.pictureFolder, storedName);
    // The first 8 KB may end before the header gives a size, and an animated WebP counts its frames
    // through the whole file; the whole picture is here now, and what it says is put to the profile too.
    const ImageInfo& facts = transfer_.Facts();
    const bool readAgain = facts.width == 0 || facts.height == 0 ||
                           (facts.type == IMG_WEBP && received > static_cast<std::int64_t>(Transfer::kAnalysedBytes));
    if (file && readAgain && transfer_.ReadSizeFromFile(*file) && !transfer_.PassesCurrentProfile())
    {
        std::error_code ignored;
        std::filesystem::remove(*file, ignored);
        state.storedThisLink.clear();
        run_.counters.picturesFiltered.fetch_add(1);
        ReportFinished(LinkOutcome::Filtered, state.link, 0);
        return Outcome::Next;
    }
    const PictureFileRecord record = MakePictureRecord(state.link, transfer_, storedName, received);
    if (StopAsked())
        return Outcome::Stop;
    // A picture that gets no thumbnail is still recorded, so that no stored file is unknown to the
    // library.
    const ThumbnailBitmap* thumbnail =
        file ? thumbnailMaker_.MakeThumbnail(*file, FieldText(record.fileName)) : nullptr;
    // A picture its decoder died on is kept and stored, without a thumbnail, and named in the log.
    if (file && thumbnail == nullptr && thumbnailMaker_.LastResult() == DecodeResult::HelperDied && !quit_)
        (void)run_.links.LogError(state.link, kEngineUndecodable);

    // The run records the picture itself; the front ends only hear of it, so a busy window never holds
    // a worker.
    const std::optional<PictureRecord> entered =
        run_.pictures != nullptr
            ? run_.pictures->AddPicture(record, thumbnail != nullptr ? &thumbnail->bitmap : nullptr)
            : std::nullopt;
    if (!entered)
    {
        DiscardStoredPicture(state);
        LogFailure(state.link, kEngineWriteFailed);
        return Outcome::Next;
    }
    // Only now, with its record written, does the picture take its stored name. Should the move fail, the
    // next run's start moves it.
    (void)MoveIncomingPicture(run_.pictureFolder, storedName);
    // The address only names the picture on export; a failed note loses nothing of the picture.
    (void)AppendStoredAddress(run_.pictureFolder, storedName, state.link.url);
    run_.observer.PictureAdded(*entered, thumbnail);
    run_.links.Harvested().PictureStored(LinkDigest(state.link), storedName);
    state.storedThisLink.clear();
    state.pictureKept = true;
    run_.counters.picturesDownloaded.fetch_add(1);
    ReportFinished(LinkOutcome::Stored, state.link, received, storedName);
    return Outcome::Next;
}

DownloadWorker::Outcome DownloadWorker::FinishAttempt()
{
    run_.counters.activeConnections.fetch_sub(1);
    return Outcome::Finished;
}

DownloadWorker::Outcome DownloadWorker::StopAttempt(LinkState& state)
{
    run_.counters.activeConnections.fetch_sub(1);
    PutBack(state);
    return Outcome::Stop;
}

void DownloadWorker::PutBack(LinkState& state)
{
    // The link starts again from nothing, so the part of a picture it left must not stay behind: it
    // would be refused as a duplicate of itself.
    DiscardStoredPicture(state);
    (void)run_.links.RequeueLink(state.link);
    state.putBack = true;
}

void DownloadWorker::NotePreviewPairs()
{
    pairsNoted_ = true;
    pagePairs_.clear();
    // In the form the link store keeps addresses, so that a pair meets the links offered and the
    // addresses its pictures were stored from.
    for (const PreviewPair& pair : analyser_.extendedPass.PreviewPairs())
    {
        AddressPair normal{pair.preview, pair.original};
        if (NormaliseEntryUrl(normal.preview) && NormaliseEntryUrl(normal.original))
            pagePairs_.push_back(std::move(normal));
    }
    run_.links.NotePreviewPairs(currentTask_, pagePairs_);
}

void DownloadWorker::RecordPreviewPairs()
{
    if (!pairsNoted_)
        NotePreviewPairs();
    if (!pagePairs_.empty() && !run_.pictureFolder.empty())
        (void)AppendPreviewPairs(run_.pictureFolder, pagePairs_);
}

void DownloadWorker::DiscardStoredPicture(LinkState& state)
{
    if (state.storedThisLink.empty())
        return;
    if (const auto file = IncomingPicturePath(run_.pictureFolder, state.storedThisLink))
    {
        std::error_code ignored;
        std::filesystem::remove(*file, ignored);
    }
    state.storedThisLink.clear();
}

std::int32_t DownloadWorker::FailureCode() const
{
    const int status = transfer_.HttpStatus();
    return status != 0 && status != 200 ? status : transfer_.LastError();
}

void DownloadWorker::LogFailure(const LinkRecord& link, std::int32_t code)
{
    if (quit_ || !run_.links.LogError(link, code))
        return;
    if (IsPictureClass(ClassifyByExtension(link.url)))
        run_.counters.pictureErrors.fetch_add(1);
    else
        run_.counters.pageErrors.fetch_add(1);
    ReportFinished(LinkOutcome::Failed, link, 0, {}, code);
}

} // namespace fotorake
