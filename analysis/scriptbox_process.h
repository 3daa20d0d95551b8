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
#include "platform/file_descriptor.h"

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

// One running fotorake-scriptbox, spoken to over a socket pair that is its standard input and output.
// The helper is ended and reaped when the object goes; a helper that overruns or breaks the protocol is
// killed at once, and the object then only waits to be thrown away.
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
    [[nodiscard]] pid_t Pid() const { return pid_; }
    // Whether the helper runs under its system-call filter (the kernel may have no seccomp).
    [[nodiscard]] bool Filtered() const { return filtered_; }
    // Whether the helper, once ended, was ended by its system-call filter (SIGSYS): a script reached for
    // a call it may not make.
    [[nodiscard]] bool StoppedByCallFilter() const { return stoppedByCallFilter_; }

private:
    using Deadline = std::chrono::steady_clock::time_point;

    ScriptboxProcess(pid_t pid, FileDescriptor socket) : pid_(pid), socket_(std::move(socket)) {}
    [[nodiscard]] bool Send(std::string_view bytes, Deadline deadline);
    [[nodiscard]] bool Receive(std::string& buffer, Deadline deadline);
    // Serves the helper's fetches until its answer comes.
    [[nodiscard]] std::optional<ScriptboxAnswer> ReceiveAnswer(Deadline deadline,
                                                               const ScriptboxDocumentOptions& options);
    void Kill();

    pid_t pid_ = -1;
    FileDescriptor socket_;
    bool filtered_ = true;
    bool stoppedByCallFilter_ = false;
};
