#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "analysis/scriptbox_protocol.h"
#include "platform/helper_process.h"

namespace fotorake
{

// Answers one round of a document's fetches, an answer per request in order. Called on the thread that
// analyses the document.
using ScriptboxFetchHandler =
    std::function<std::vector<ScriptboxFetchAnswer>(const std::vector<ScriptboxFetchRequest>&)>;

// What a document may ask beyond its scripts.
struct ScriptboxDocumentOptions
{
    std::uint32_t maxFetches = 0;
    std::uint32_t scrollRounds = 0;
    ScriptboxFetchHandler fetch; // none: every fetch fails as a network error
    std::string_view markup;     // the page the document's scripts run in; cut to kScriptboxMaxMarkup
};

// One running fotorake-scriptbox. The helper is ended and reaped when the object goes; a helper that
// overruns or breaks the protocol is killed at once, and the object then only waits to be thrown away.
class ScriptboxProcess
{
public:
    // Starts the program and waits for its hello. Nullptr when it cannot be started or does not greet in
    // time; `error` then says why.
    [[nodiscard]] static std::unique_ptr<ScriptboxProcess> Start(const std::filesystem::path& program,
                                                                 std::chrono::milliseconds timeout, std::string& error);
    ~ScriptboxProcess();
    ScriptboxProcess(const ScriptboxProcess&) = delete;
    ScriptboxProcess& operator=(const ScriptboxProcess&) = delete;

    // Runs one document with the given budget and waits for the answer at most `wait`, plus the time its
    // fetches took to answer. Nullopt when the helper died, overran, asked more fetches than allowed or
    // answered something other than an answer; it is killed then.
    [[nodiscard]] std::optional<ScriptboxAnswer> Analyse(std::string_view document, std::chrono::milliseconds budget,
                                                         std::chrono::milliseconds wait,
                                                         const ScriptboxDocumentOptions& options = {});
    // Whether the helper can take a document: running, and with nothing unasked waiting on its output.
    [[nodiscard]] bool Ready();
    [[nodiscard]] pid_t Pid() const { return helper_->Pid(); }
    // Whether the helper runs under its system-call filter (the kernel may have no seccomp).
    [[nodiscard]] bool Filtered() const { return filtered_; }
    // Whether the helper, once ended, was ended by its system-call filter (SIGSYS): a script reached for
    // a call it may not make.
    [[nodiscard]] bool StoppedByCallFilter() const { return helper_->StoppedByCallFilter(); }

private:
    using Deadline = HelperProcess::Deadline;

    explicit ScriptboxProcess(std::unique_ptr<HelperProcess> helper) : helper_(std::move(helper)) {}
    [[nodiscard]] bool Send(std::string_view bytes, Deadline deadline) { return helper_->Send(bytes, deadline); }
    [[nodiscard]] bool Receive(std::string& buffer, Deadline deadline)
    {
        return helper_->Receive(buffer.data(), buffer.size(), deadline);
    }
    // Serves the helper's fetches until its answer comes.
    [[nodiscard]] std::optional<ScriptboxAnswer> ReceiveAnswer(Deadline deadline,
                                                               const ScriptboxDocumentOptions& options);

    std::unique_ptr<HelperProcess> helper_;
    bool filtered_ = true;
};

} // namespace fotorake
