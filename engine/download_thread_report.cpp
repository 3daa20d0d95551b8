/*
 * Turns the end of one link into a FinishedLink for the run's observer. The HTTP status comes from
 * the caller, or else from the transfer. The detail depends on the outcome. The count of links the
 * page offered is passed on, then reset for the next link.
 */
#include "engine/download_thread.h"
#include "engine/engine_result.h"
#include "engine/error_log.h"
#include "engine/run_context.h"
#include "engine/run_observer.h"

void CDownloadThread::ReportFinished(LinkOutcome outcome, const _LinkInfo& link, std::int64_t bytes,
                                     std::string_view storedName, std::int32_t code, std::optional<int> httpStatus)
{
    FinishedLink finished;
    finished.outcome = outcome;
    finished.url = link.url;
    // A status given by the caller wins, so a page keeps its own status after its sheets and
    // scripts have reused the transfer.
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
        break;
    case LinkOutcome::Failed:
        finished.detail = ErrorLogText(code);
        break;
    case LinkOutcome::Refused:
        finished.httpStatus = 0; // nothing was asked of the server
        // A robots.txt refusal gets no error text as its detail.
        if (code != kEngineRobotsRefused)
            finished.detail = ErrorLogText(code);
        break;
    default:
        break;
    }
    std::string cut;
    if (outcome == LinkOutcome::Page && transfer_.PageCut())
    {
        cut = "cut at " + std::to_string(bytes) + " bytes";
        finished.detail = cut;
    }
    // Zeroed so that the next link's report counts only the links it offered itself.
    linkSink_.offered = 0;
    run_.observer.LinkFinished(finished);
}
