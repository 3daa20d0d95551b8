/*
 * Turns what became of a link into a FinishedLink record for the run's observer, and counts links
 * the crawl does not take under their reason. ReportFinished reads the transfer's status, its
 * failed profile test and whether it cut the page short. It also reads and then resets the sink's
 * offered count, so each report carries only the links found since the previous one.
 * ReportNotTaken reports an address that was never fetched.
 */
#include "engine/download_worker.h"
#include "engine/engine_result.h"
#include "engine/error_log.h"
#include "engine/run_context.h"
#include "engine/run_counters.h"
#include "engine/run_observer.h"

namespace fotorake
{

void DownloadWorker::ReportFinished(LinkOutcome outcome, const LinkRecord& link, std::int64_t bytes,
                                    std::string_view storedName, std::int32_t code, std::optional<int> httpStatus)
{
    FinishedLink finished;
    finished.outcome = outcome;
    finished.url = link.url;
    // The transfer's latest status is used unless the caller passes the link's own, since the
    // transfer may have answered other requests since.
    finished.httpStatus = httpStatus.value_or(transfer_.HttpStatus());
    finished.bytes = bytes > 0 ? bytes : 0;
    finished.code = code;
    finished.links = linkSink_.offered;
    switch (outcome)
    {
    case LinkOutcome::Stored:
        finished.detail = storedName;
        break;
    case LinkOutcome::Filtered:
        finished.detail = transfer_.FailedCurrentProfileTest();
        // A failed test named "type" counts as Kind; any other test name counts as Profile.
        finished.reason = finished.detail == "type" ? NotTakenReason::Kind : NotTakenReason::Profile;
        break;
    case LinkOutcome::Duplicate:
        finished.reason = NotTakenReason::Duplicate;
        break;
    case LinkOutcome::Failed:
        finished.detail = ErrorLogText(code);
        break;
    case LinkOutcome::Refused:
        finished.httpStatus = 0; // nothing was asked of the server
        // A plain robots refusal gets no detail; another code, such as kEngineRobotsUnreachable,
        // gets its error log text.
        if (code != kEngineRobotsRefused)
            finished.detail = ErrorLogText(code);
        finished.reason = NotTakenReason::Robots;
        break;
    default:
        break;
    }
    std::string cut;
    // A page the transfer cut short shows the size it kept, for example "cut at 4096 bytes".
    if (outcome == LinkOutcome::Page && transfer_.PageCut())
    {
        cut = "cut at " + std::to_string(bytes) + " bytes";
        finished.detail = cut;
    }
    // Only Filtered, Duplicate and Refused set a reason, so only those outcomes are counted.
    if (finished.reason)
        run_.counters.CountNotTaken(*finished.reason);
    linkSink_.offered = 0;
    run_.observer.LinkFinished(finished);
}

void DownloadWorker::ReportNotTaken(std::string_view url, NotTakenReason reason, std::string_view detail,
                                    int httpStatus, std::int64_t bytes)
{
    FinishedLink finished;
    finished.outcome = LinkOutcome::NotTaken;
    finished.url = url;
    finished.httpStatus = httpStatus;
    finished.bytes = bytes;
    finished.detail = detail;
    finished.reason = reason;
    run_.counters.CountNotTaken(reason);
    run_.observer.LinkFinished(finished);
}

} // namespace fotorake
