#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/file_descriptor.h"

namespace fotorake
{

// One running helper program (fotorake-scriptbox, fotorake-decoder), spoken to over a socket pair that is
// its standard input and output; its standard error goes nowhere. What is said on the socket is the
// helper's own protocol. The helper is ended and reaped when the object goes: its input closes, and one
// that does not end by itself soon after is killed.
class HelperProcess
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Nullptr when the program cannot be started; `error` then says why.
    [[nodiscard]] static std::unique_ptr<HelperProcess> Spawn(const std::filesystem::path& program, std::string& error);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Whole messages or nothing by the deadline; false also when the helper is gone.
    [[nodiscard]] bool Send(std::string_view bytes, Deadline deadline);
    [[nodiscard]] bool Receive(void* into, std::size_t size, Deadline deadline);
    // As Receive; a descriptor the helper passed with the bytes (SCM_RIGHTS) goes to `descriptor`.
    [[nodiscard]] bool Receive(void* into, std::size_t size, FileDescriptor& descriptor, Deadline deadline);
    // Whether the helper can take a request: running, and with nothing unasked waiting on its output. One
    // that says something unasked died or broke step, and is killed.
    [[nodiscard]] bool Idle();
    void Kill();

    [[nodiscard]] bool Running() const { return pid_ > 0; }
    [[nodiscard]] pid_t Pid() const { return pid_; }
    // Whether the helper, once ended, was ended by its system-call filter (SIGSYS).
    [[nodiscard]] bool StoppedByCallFilter() const { return stoppedByCallFilter_; }
    // Whether the helper, once ended, ended by a signal other than the kill that ended it here (a crash,
    // a limit of the kernel's, its filter).
    [[nodiscard]] bool Crashed() const { return crashed_; }

private:
    HelperProcess(pid_t pid, FileDescriptor socket) : pid_(pid), socket_(std::move(socket)) {}
    void Reap(int status);

    pid_t pid_ = -1;
    FileDescriptor socket_;
    bool stoppedByCallFilter_ = false;
    bool crashed_ = false;
};

} // namespace fotorake
