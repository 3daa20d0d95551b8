/*
 * Collects a run's reports for the command line: each connection's status string is stored under
 * the mutex, messages go to the error stream, and finished links go to the link log when there is
 * one.
 */
#include "cli/cli_run_observer.h"

#include "cli/link_log.h"

namespace fotorake
{

CliRunObserver::CliRunObserver(std::ostream& err, LinkLog* log) : err_(err), log_(log) {}

void CliRunObserver::ConnectionStatus(int connection, std::string_view text, std::optional<int> percent)
{
    std::lock_guard lock(lock_);
    if (connection < 0)
        return;
    // A higher connection number grows the list and leaves the slots in between as empty strings;
    // text "Idle" with percent 42 is stored as "Idle 42%".
    if (static_cast<std::size_t>(connection) >= connections_.size())
        connections_.resize(static_cast<std::size_t>(connection) + 1);
    std::string shown(text);
    if (percent)
    {
        shown += ' ';
        shown += std::to_string(*percent);
        shown += '%';
    }
    connections_[static_cast<std::size_t>(connection)] = std::move(shown);
}

void CliRunObserver::RunMessage(std::string_view text)
{
    std::lock_guard lock(lock_);
    err_ << text << '\n';
}

void CliRunObserver::LinkFinished(const FinishedLink& link)
{
    if (log_ != nullptr)
        log_->Add(link);
}

std::vector<std::string> CliRunObserver::ConnectionTexts() const
{
    std::lock_guard lock(lock_);
    return connections_;
}

} // namespace fotorake
