/*
 * Formats one tab-separated line for each finished link. The line goes straight to an appended log
 * file when one is open, or else into a queue that TakeWaiting drains. Because Add runs on
 * workers, a single mutex guards both the file stream and the queue.
 */
#include "cli/link_log.h"

#include <utility>

namespace fotorake
{

std::string LinkLogLine(const FinishedLink& link, std::time_t when)
{
    std::tm local{};
    // localtime_r is used rather than localtime, since workers call this at the same time and
    // localtime shares one static result.
    localtime_r(&when, &local);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &local);
    std::string outcome;
    switch (link.outcome)
    {
    case LinkOutcome::Page:
        // One link gives "page with 1 link", and twelve give "page with 12 links".
        outcome = "page with " + std::to_string(link.links) + (link.links == 1 ? " link" : " links");
        if (!link.detail.empty())
            outcome += ", " + std::string(link.detail);
        break;
    case LinkOutcome::Stored:
        outcome = "stored as " + std::string(link.detail);
        break;
    case LinkOutcome::Duplicate:
        outcome = "duplicate";
        break;
    case LinkOutcome::Filtered:
        outcome = link.detail.empty() ? "filtered by the profile" : "filtered by " + std::string(link.detail);
        break;
    case LinkOutcome::Failed:
        // Without a detail, the numeric code becomes the error text.
        outcome = "error: " + (link.detail.empty() ? std::to_string(link.code) : std::string(link.detail));
        break;
    case LinkOutcome::Refused:
        outcome = link.detail.empty() ? "refused by robots.txt" : "refused: " + std::string(link.detail);
        break;
    case LinkOutcome::ScriptFetch:
        outcome = "fetched for the page's scripts" + (link.detail.empty() ? "" : " (" + std::string(link.detail) + ")");
        break;
    case LinkOutcome::NotTaken:
        outcome = "not taken (" + std::string(NotTakenReasonName(link.reason.value_or(NotTakenReason::Kind))) +
                  "): " + std::string(link.detail);
        break;
    }
    return std::string(time) + '\t' + (link.httpStatus > 0 ? std::to_string(link.httpStatus) : "-") + '\t' +
           std::to_string(link.bytes) + '\t' + std::string(link.url) + '\t' + outcome;
}

bool LinkLog::OpenFile(const std::filesystem::path& file)
{
    file_.open(file, std::ios::app);
    return file_.is_open();
}

void LinkLog::Add(const FinishedLink& link)
{
    // The line is formatted before locking, so workers hold the mutex only for the write or the
    // push.
    std::string line = LinkLogLine(link, std::time(nullptr));
    std::lock_guard lock(lock_);
    if (file_.is_open())
        file_ << line << '\n' << std::flush;
    else
        waiting_.push_back(std::move(line));
}

std::vector<std::string> LinkLog::TakeWaiting()
{
    std::lock_guard lock(lock_);
    // Hands over the queued lines and leaves the queue empty, so each line is returned only once.
    return std::exchange(waiting_, {});
}

} // namespace fotorake
