#pragma once

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/run_observer.h"
#include "platform/event.h"

namespace fotorake
{

class LinkLog;

// The command line's side of a run: each connection's status text is kept for the status display,
// messages go to standard error, and the end of the run is signalled to the waiting main thread.
class CliRunObserver final : public RunObserver
{
public:
    // With a link log, every finished link is added to it.
    CliRunObserver(std::ostream& err, LinkLog* log);

    void ConnectionStatus(int connection, std::string_view text, std::optional<int> percent) override;
    void RunMessage(std::string_view text) override;
    void LinkFinished(const FinishedLink& link) override;
    void RunEnded() override { ended.Set(); }

    // Each connection's last status text, with its percentage when it has one.
    [[nodiscard]] std::vector<std::string> ConnectionTexts() const;

    Event ended{Event::Reset::Manual};

private:
    mutable std::mutex lock_;
    std::ostream& err_;
    LinkLog* log_;
    std::vector<std::string> connections_;
};

} // namespace fotorake
