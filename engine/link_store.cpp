#include "engine/link_store.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <utility>

#include "engine/entry_url.h"
#include "engine/link_digest.h"
#include "engine/pause_entry.h"
#include "engine/pause_load_progress.h"
#include "engine/pause_long_fields.h"
#include "engine/run_observer.h"
#include "platform/durable_file.h"
#include "platform/fd_io.h"
#include "platform/little_endian.h"
#include "platform/md5.h"
#include "platform/own_file.h"
#include "platform/url_class.h"
#include "platform/web_url.h"

namespace fotorake
{

namespace
{
// Queue entries are written in batches: a million links must not cost a million system calls.
constexpr std::size_t kEntriesPerWrite = 64;
// Read in batches too; digests and entries alike.
constexpr std::size_t kEntriesPerRead = 64;
constexpr std::size_t kDigestBytes = 16;
constexpr std::size_t kQueueCountBytes = 4;
// How far into the queue a worker looks for a link of a host that may be fetched now; beyond it, a
// queue of one busy host would cost every look a pass over a million links.
constexpr std::size_t kSearchedLinks = 4096;

std::filesystem::path WithExtension(const std::filesystem::path& baseName, std::string_view extension)
{
    return std::filesystem::path(baseName.string() + std::string(extension));
}
} // namespace

void LinkStore::CountQueued(bool picture, std::int32_t change)
{
    (picture ? counters_.picturesQueued : counters_.pagesQueued).fetch_add(change);
}

std::int32_t LinkStore::AddLink(LinkRecord& link)
{
    return OfferLink(link).queued ? 1 : 0;
}

LinkOffer LinkStore::OfferLink(LinkRecord& link)
{
    const auto notTaken = [](NotTakenReason reason, std::string_view detail)
    { return LinkOffer{.queued = false, .reason = reason, .detail = detail}; };
    if (stopped_)
        return {};
    try
    {
        // Only "#..." is refused here: a link to a place on the page it was found on.
        if (!NormaliseEntryUrl(link.url))
            return notTaken(NotTakenReason::Duplicate, "a place on the same page");
        link.classHint = 0;
        const Md5Digest digest = LinkDigest(link);

        std::lock_guard lock(queueLock_);
        const ScopeVerdict verdict = scope_.Judge(link.url, link.referrer, link.taskId, link.level, 0);
        if (stopped_)
            return {};
        const bool originals = TakesOriginals(link.taskId);
        const bool original = originals && previews_.IsOriginal(link.url);
        if (verdict.kind == kScopeRefused)
        {
            // An original out of scope or filtered out is refused for good: its previews stand in for it.
            if (original && previews_.StateOf(link.url) != PreviewHold::Original::Stored)
            {
                ReleasePreviewsLocked(previews_.Settle(link.url, PreviewHold::Original::Failed));
                SignalLocked();
            }
            return notTaken(verdict.reason, verdict.detail);
        }
        if (visited_.Contains(digest))
        {
            // Found before it was known as an original: what became of it is not known, so its previews
            // are fetched rather than risked.
            if (original && previews_.StateOf(link.url) == PreviewHold::Original::Unknown)
            {
                ReleasePreviewsLocked(previews_.Settle(link.url, PreviewHold::Original::Failed));
                SignalLocked();
            }
            return notTaken(NotTakenReason::Duplicate, "already found in this run");
        }
        if (originals)
        {
            if (const std::string* preview = previews_.OriginalOf(link.url))
            {
                const std::string& itsOriginal = *preview;
                switch (previews_.StateOf(itsOriginal))
                {
                case PreviewHold::Original::Stored:
                    (void)visited_.Insert(digest);
                    return notTaken(NotTakenReason::Preview, "its original is stored");
                // Not yet offered: another page may show the preview before the gallery's own page offers
                // its original.
                case PreviewHold::Original::Unknown:
                case PreviewHold::Original::Pending:
                    if (!previews_.Hold(link, itsOriginal))
                        return notTaken(NotTakenReason::Duplicate, "already found in this run");
                    return {.held = true};
                case PreviewHold::Original::Failed:
                    break;
                }
            }
        }
        const ScopeClass kind = verdict.kind;
        if (skipHarvested_ && harvested_.StoredEarlier(digest))
        {
            // Visited from now on, so that finding it on another page is no second skip.
            (void)visited_.Insert(digest);
            counters_.picturesSkipped.fetch_add(1);
            LinkOffer skipped = notTaken(NotTakenReason::Harvested, "stored by an earlier run");
            if (original)
            {
                for (LinkRecord& preview : previews_.Settle(link.url, PreviewHold::Original::Stored))
                {
                    (void)visited_.Insert(LinkDigest(preview));
                    skipped.droppedPreviews.push_back(std::move(preview.url));
                }
            }
            return skipped;
        }
        const bool picture = kind == kScopePicture;
        if (picture)
            queue_.push_front({link, true});
        else
            queue_.push_back({link, false});
        try
        {
            (void)visited_.Insert(digest);
        }
        catch (const std::bad_alloc&)
        {
            if (picture)
                queue_.pop_front();
            else
                queue_.pop_back();
            throw;
        }
        ++queuedCount_;
        CountQueued(picture, 1);
        if (original)
            previews_.SetState(link.url, PreviewHold::Original::Pending);
        fruitlessSearch_ = false;
        SignalLocked();
        return {.queued = true};
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

LinkRecord LinkStore::GetNextLink()
{
    LinkRecord none;
    none.taskId = -2;
    std::lock_guard lock(queueLock_);
    const auto now = HostGate::Clock::now();
    if (queue_.empty() || stopped_ || (fruitlessSearch_ && now < fruitlessUntil_))
        return none;
    try
    {
        std::vector<std::string> busyHosts;
        const std::size_t searched = std::min(queue_.size(), kSearchedLinks);
        for (std::size_t i = 0; i < searched; ++i)
        {
            std::string host = HostKeyOf(queue_[i].link.url);
            if (std::find(busyHosts.begin(), busyHosts.end(), host) != busyHosts.end())
                continue;
            if (!hosts_.TryTake(host, now))
            {
                busyHosts.push_back(std::move(host));
                continue;
            }
            QueuedLink taken = std::move(queue_[i]);
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
            --queuedCount_;
            CountQueued(taken.picture, -1);
            ++linksInHand_;
            SignalLocked();
            return std::move(taken.link);
        }
    }
    catch (const std::bad_alloc&)
    {
        none.taskId = -1;
        return none;
    }
    fruitlessSearch_ = true;
    fruitlessUntil_ = hosts_.NextReady(now).value_or(HostGate::Clock::time_point::max());
    return none;
}

void LinkStore::ReleaseLink(const std::string& host)
{
    std::lock_guard lock(queueLock_);
    if (linksInHand_ > 0)
        --linksInHand_;
    if (!host.empty())
        hosts_.Release(host);
    fruitlessSearch_ = false;
    SignalLocked();
}

bool LinkStore::IsDry()
{
    std::lock_guard lock(queueLock_);
    return queue_.empty() && linksInHand_ == 0;
}

bool LinkStore::TakesOriginals(std::int32_t taskId) const
{
    const RunTaskRecord* task = FindRunTask(taskId);
    return task != nullptr && task->options.originalsOnly != 0;
}

void LinkStore::NotePreviewPairs(std::int32_t taskId, std::span<const AddressPair> pairs)
{
    if (pairs.empty() || !TakesOriginals(taskId))
        return;
    std::lock_guard lock(queueLock_);
    try
    {
        for (const AddressPair& pair : pairs)
            previews_.NotePair(pair.preview, pair.original);
    }
    catch (const std::bad_alloc&)
    {
        // A pair not noted costs only a preview fetched beside its original.
    }
}

std::vector<std::string> LinkStore::SettleOriginal(const std::string& url, std::int32_t taskId, bool stored)
{
    if (!TakesOriginals(taskId))
        return {};
    std::lock_guard lock(queueLock_);
    if (!previews_.IsOriginal(url))
        return {};
    std::vector<LinkRecord> previews =
        previews_.Settle(url, stored ? PreviewHold::Original::Stored : PreviewHold::Original::Failed);
    if (!stored)
    {
        ReleasePreviewsLocked(std::move(previews));
        SignalLocked();
        return {};
    }
    std::vector<std::string> dropped;
    dropped.reserve(previews.size());
    for (LinkRecord& preview : previews)
    {
        (void)visited_.Insert(LinkDigest(preview));
        dropped.push_back(std::move(preview.url));
    }
    return dropped;
}

void LinkStore::ReleasePreviewsLocked(std::vector<LinkRecord> previews)
{
    for (LinkRecord& preview : previews)
    {
        const Md5Digest digest = LinkDigest(preview);
        if (visited_.Contains(digest))
            continue;
        const ScopeVerdict verdict = scope_.Judge(preview.url, preview.referrer, preview.taskId, preview.level, 0);
        if (verdict.kind == kScopeRefused)
            continue;
        const bool picture = verdict.kind == kScopePicture;
        if (picture)
            queue_.push_front({std::move(preview), true});
        else
            queue_.push_back({std::move(preview), false});
        (void)visited_.Insert(digest);
        ++queuedCount_;
        CountQueued(picture, 1);
    }
    fruitlessSearch_ = false;
}

void LinkStore::SignalLocked()
{
    // Nothing left that could settle the originals the held previews wait on (one refused when a pause
    // state was read back): the previews are fetched after all.
    if (queue_.empty() && linksInHand_ == 0 && previews_.HoldsLinks())
        ReleasePreviewsLocked(previews_.TakeAll());
    // Only changes are passed on: a link queued on a busy run must not cost every waiter a wake-up.
    const bool waiting = !queue_.empty();
    if (waiting != waitingSignalled_)
    {
        waitingSignalled_ = waiting;
        waiting ? linksWaiting_.Set() : linksWaiting_.Clear();
    }
    const bool dry = !waiting && linksInHand_ == 0;
    if (dry != drySignalled_)
    {
        drySignalled_ = dry;
        dry ? crawlDry_.Set() : crawlDry_.Clear();
    }
}

std::int32_t LinkStore::RequeueLink(const LinkRecord& link)
{
    const std::int32_t linkClass = ClassifyByExtension(link.url);
    if (linkClass == kNotFollowedClass)
        return 1;
    const bool picture = IsPictureClass(linkClass);
    std::lock_guard lock(queueLock_);
    try
    {
        queue_.push_back({link, picture});
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    ++queuedCount_;
    CountQueued(picture, 1);
    fruitlessSearch_ = false;
    SignalLocked();
    return 1;
}

void LinkStore::ResetLocked()
{
    queue_ = {};
    visited_.Clear();
    previews_.Clear();
    queuedCount_ = 0;
    linksInHand_ = 0;
    hosts_.Reset();
    robots_.Reset();
    fruitlessSearch_ = false;
    scope_.Forget();
    SignalLocked();
}

std::int32_t LinkStore::ResetLinks()
{
    std::lock_guard lock(queueLock_);
    ResetLocked();
    return 1;
}

std::size_t LinkStore::VisitedCount()
{
    std::lock_guard lock(queueLock_);
    return visited_.Size();
}

void LinkStore::SetRunTasks(std::vector<RunTaskRecord> tasks)
{
    std::lock_guard lock(queueLock_);
    runTasks_ = std::move(tasks);
    // The cache points into the table that was just replaced.
    scope_.Forget();
}

const RunTaskRecord* LinkStore::FindRunTask(std::int32_t taskId) const
{
    return fotorake::FindRunTask(runTasks_, taskId);
}

ScopeClass LinkStore::CheckScope(std::string_view url, std::string_view referrer, std::int32_t taskId,
                                 std::int32_t level, std::int32_t classHint)
{
    std::lock_guard lock(queueLock_);
    try
    {
        return scope_.CheckScope(url, referrer, taskId, level, classHint);
    }
    catch (const std::bad_alloc&)
    {
        return kScopeRefused;
    }
}

bool LinkStore::InPageScope(std::string_view url, std::string_view referrer, std::int32_t taskId)
{
    std::lock_guard lock(queueLock_);
    try
    {
        return scope_.InPageScope(url, referrer, taskId);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool LinkStore::MatchFilter(FilterList list, std::int32_t taskId, std::string_view filterText, std::string_view subject)
{
    std::lock_guard lock(queueLock_);
    try
    {
        return scope_.MatchFilter(list, taskId, filterText, subject);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

std::int64_t LinkStore::PauseStateBytes()
{
    std::lock_guard lock(queueLock_);
    return static_cast<std::int64_t>(visited_.Size() * kDigestBytes + kQueueCountBytes +
                                     queue_.size() * kPauseEntrySize);
}

std::int32_t LinkStore::SavePauseState(const std::filesystem::path& baseName, WriteFaults* faults,
                                       std::error_code* error)
{
    std::lock_guard lock(queueLock_);
    std::error_code failure;
    bool saved = false;
    try
    {
        saved = SaveLocked(baseName, faults, failure);
    }
    catch (const std::bad_alloc&)
    {
        failure = std::make_error_code(std::errc::not_enough_memory);
    }
    if (error != nullptr)
        *error = failure;
    return saved ? 1 : 0;
}

bool LinkStore::SaveLocked(const std::filesystem::path& baseName, WriteFaults* faults, std::error_code& error)
{
    // The reason is taken at the failure, before the abandoned temporary files are removed.
    const auto failed = [&error]
    {
        error =
            errno != 0 ? std::error_code(errno, std::generic_category()) : std::make_error_code(std::errc::io_error);
        return false;
    };
    errno = 0;
    // Both files are written out before either replaces its predecessor, so a failure leaves the
    // earlier pair whole instead of new digests beside an old queue.
    DurableFile visitedFile(WithExtension(baseName, ".m01"), 0644, faults);
    DurableFile queueFile(WithExtension(baseName, ".m02"), 0644, faults);
    DurableFile longFile(WithExtension(baseName, kPauseLongFieldsExtension), 0644, faults);
    if (!visitedFile.Open())
        return failed();
    const auto digests = visited_.Digests();
    if (!digests.empty() && !visitedFile.Write(digests.data(), digests.size_bytes()))
        return failed();
    // Written even without a long field, so that an earlier queue's records are never taken for this one's.
    std::string longFields = PauseLongFieldsHeader();
    for (std::size_t i = 0; i < queue_.size(); ++i)
        AppendPauseLongFields(longFields, static_cast<std::uint32_t>(i), queue_[i].link);
    if (!longFile.Open() || !longFile.Write(longFields.data(), longFields.size()))
        return failed();
    // Only a run that knew of previews writes the file; without one an earlier pause's is removed below,
    // so that its held previews are never read back with this queue.
    const std::filesystem::path heldPath = WithExtension(baseName, kPauseHeldPreviewsExtension);
    DurableFile heldFile(heldPath, 0644, faults);
    const std::string held = previews_.Save();
    if (!held.empty() && (!heldFile.Open() || !heldFile.Write(held)))
        return failed();
    if (!queueFile.Open())
        return failed();

    const auto count = static_cast<std::uint32_t>(queue_.size());
    const char countBytes[4] = {static_cast<char>(count & 0xFF), static_cast<char>((count >> 8) & 0xFF),
                                static_cast<char>((count >> 16) & 0xFF), static_cast<char>((count >> 24) & 0xFF)};
    if (!queueFile.Write(countBytes, sizeof(countBytes)))
        return failed();
    std::vector<char> batch;
    batch.reserve(kEntriesPerWrite * kPauseEntrySize);
    for (std::size_t i = 0; i < queue_.size(); ++i)
    {
        const PauseEntryBytes entry = EncodePauseEntry(queue_[i].link);
        batch.insert(batch.end(), entry.begin(), entry.end());
        if (batch.size() == batch.capacity() || i + 1 == queue_.size())
        {
            if (!queueFile.Write(batch.data(), batch.size()))
                return failed();
            batch.clear();
        }
    }
    if (!visitedFile.Commit() || !queueFile.Commit() || !longFile.Commit())
        return failed();
    if (held.empty())
    {
        std::error_code ignored;
        std::filesystem::remove(heldPath, ignored);
        return true;
    }
    return heldFile.Commit() || failed();
}

PauseLoadResult LinkStore::LoadPauseState(const std::filesystem::path& baseName, PauseLoadProgress& progress,
                                          RunObserver* observer, std::string* problem)
{
    std::lock_guard lock(queueLock_);
    ResetLocked();
    PauseLoadResult result = PauseLoadResult::OpenFailed;
    std::string damage;
    try
    {
        result = LoadLocked(baseName, progress, observer, damage);
    }
    catch (const std::bad_alloc&)
    {
        // Files too large for memory: the run may still start with what was read.
    }
    // A damaged pause state is not half loaded: digests without their queue would refuse the very
    // links that were waiting.
    if (!damage.empty())
        ResetLocked();
    if (problem != nullptr)
        *problem = std::move(damage);
    SignalLocked();
    return result;
}

PauseLoadResult LinkStore::LoadLocked(const std::filesystem::path& baseName, PauseLoadProgress& progress,
                                      RunObserver* observer, std::string& problem)
{
    // Every file is opened before anything is read, so that a damaged one leaves the store empty.
    OwnFileOpen visitedFile = OpenOwnFile(WithExtension(baseName, ".m01"));
    OwnFileOpen queueFile = OpenOwnFile(WithExtension(baseName, ".m02"));
    // Missing in pause states written before long addresses were kept: the queue file alone then.
    OwnFileOpen longFile = OpenOwnFile(WithExtension(baseName, kPauseLongFieldsExtension));
    const std::pair<std::string_view, const OwnFileOpen*> files[] = {
        {".m01", &visitedFile}, {".m02", &queueFile}, {kPauseLongFieldsExtension, &longFile}};
    for (const auto& [extension, file] : files)
    {
        const bool required = extension != kPauseLongFieldsExtension;
        if (file->status == OwnFileOpen::Status::Refused || (required && file->status == OwnFileOpen::Status::Missing))
        {
            problem = WithExtension(baseName, extension).filename().string() + " is damaged: " +
                      (file->status == OwnFileOpen::Status::Missing ? std::string("it is missing") : file->problem);
            return PauseLoadResult::OpenFailed;
        }
    }
    const auto unreadable = [&problem, &baseName](std::string_view extension)
    {
        problem = WithExtension(baseName, extension).filename().string() +
                  " cannot be read: " + std::error_code(errno, std::generic_category()).message();
        return PauseLoadResult::OpenFailed;
    };

    std::vector<Md5Digest> digests(kEntriesPerRead);
    for (;;)
    {
        const IoResult read = ReadFully(visitedFile.fd.Get(), digests.data(), digests.size() * kDigestBytes);
        if (read.end == IoEnd::Failed)
            return unreadable(".m01");
        // A trailing partial digest is not a digest of any link and is left out.
        for (std::size_t i = 0; i < read.bytes / kDigestBytes; ++i)
            visited_.Append(digests[i]);
        if (!read.Complete())
            break;
    }

    std::array<char, kQueueCountBytes> countBytes{};
    if (ReadFully(queueFile.fd.Get(), countBytes.data(), countBytes.size()).end == IoEnd::Failed)
        return unreadable(".m02");
    const std::uint32_t total = GetLe32(countBytes, 0);
    progress.Begin("Loading paused links...", total);
    std::string longBytes;
    if (longFile.status == OwnFileOpen::Status::Open)
    {
        longBytes.resize(longFile.size);
        const IoResult read = ReadFully(longFile.fd.Get(), longBytes.data(), longBytes.size());
        if (read.end == IoEnd::Failed)
            return unreadable(kPauseLongFieldsExtension);
        longBytes.resize(read.bytes);
    }
    const auto longFields = ReadPauseLongFields(longBytes);
    // Ours, and only a help: a held preview that is missing or damaged costs that preview alone, and
    // one not read back is fetched if found again.
    if (OwnFileOpen heldFile = OpenOwnFile(WithExtension(baseName, kPauseHeldPreviewsExtension));
        heldFile.status == OwnFileOpen::Status::Open)
    {
        std::string held(heldFile.size, '\0');
        const IoResult read = ReadFully(heldFile.fd.Get(), held.data(), held.size());
        if (read.end != IoEnd::Failed)
            previews_.Load(std::string_view(held).substr(0, read.bytes));
    }

    std::int64_t handled = 0;
    std::vector<PauseEntryBytes> entries(kEntriesPerRead);
    for (;;)
    {
        const IoResult read = ReadFully(queueFile.fd.Get(), entries.data(), entries.size() * kPauseEntrySize);
        if (read.end == IoEnd::Failed)
            return unreadable(".m02");
        // A file that ends inside an entry ends the load at that entry.
        for (std::size_t i = 0; i < read.bytes / kPauseEntrySize; ++i)
        {
            if (progress.IsCancelled())
                return PauseLoadResult::Cancelled;
            LinkRecord link = DecodePauseEntry(entries[i]);
            if (const auto whole = longFields.find(static_cast<std::uint32_t>(handled)); whole != longFields.end())
                RestorePauseLongFields(link, whole->second);
            RestoreQueuedLink(std::move(link), progress, observer);
            progress.Advance(++handled);
        }
        if (!read.Complete())
            break;
    }
    return PauseLoadResult::Loaded;
}

void LinkStore::RestoreQueuedLink(LinkRecord link, PauseLoadProgress& progress, RunObserver* observer)
{
    // Links saved in an older spelling are carried on, and saved again, in today's.
    if (const std::optional<WebUrl> url = WebUrl::Parse(link.url))
        link.url = url->Href();
    ScopeVerdict verdict = scope_.Judge(link.url, link.referrer, link.taskId, link.level, link.classHint);
    if (verdict.kind != kScopeRefused && skipHarvested_ && harvested_.StoredEarlier(LinkDigest(link)))
    {
        counters_.picturesSkipped.fetch_add(1);
        verdict = {.kind = kScopeRefused, .reason = NotTakenReason::Harvested, .detail = "stored by an earlier run"};
    }
    if (verdict.kind == kScopeRefused)
    {
        progress.LinkRestored(false);
        // Refused as a link found during the run is: counted, and told to the front end with its reason.
        counters_.CountNotTaken(verdict.reason);
        if (observer != nullptr)
        {
            FinishedLink refused;
            refused.outcome = LinkOutcome::NotTaken;
            refused.url = link.url;
            refused.detail = verdict.detail;
            refused.reason = verdict.reason;
            observer->LinkFinished(refused);
        }
        return;
    }
    link.classHint = verdict.kind;
    const bool picture = verdict.kind == kScopePicture;
    queue_.push_back({std::move(link), picture});
    ++queuedCount_;
    CountQueued(picture, 1);
    progress.LinkRestored(true);
}

} // namespace fotorake
