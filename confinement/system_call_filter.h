#pragma once

#include <cstdint>
#include <span>

namespace fotorake
{

// The system-call allow-lists of the helpers: once strangers' code or bytes could be at work, the kernel
// ends the helper (SIGSYS) at the first call its job does not need, so that code that took the helper
// over still cannot reach the harvester (ptrace, kill), the network, programs (execve) or anything else
// the user may.

enum class CallFilterResult
{
    Installed,
    NoKernelSupport, // the kernel has no seccomp filters: the helper runs without one and says so
    Failed,
};

// When an allowed call may be made.
enum class CallRule
{
    Any,
    FirstArgumentIs,      // its first argument equals `value`
    FirstTwoArgumentsAre, // its first argument equals `value`, its second `second`
    FirstArgumentHasBits, // its first argument has every bit of `value` set
    SecondArgumentIs,     // its second argument equals `value`
    FailsWith,            // not made: the call fails with the error number `value`
};

struct AllowedCall
{
    int call;
    CallRule rule = CallRule::Any;
    std::uint64_t value = 0;
    std::uint64_t second = 0;
};

// Installs the list, with the calls every helper needs, on every thread of the process; any call not on
// it ends the process. Builds with the sanitizers add what their runtime needs for its reports.
[[nodiscard]] CallFilterResult InstallCallFilter(std::span<const AllowedCall> allowed);

#ifdef FOTORAKE_TEST_HOOKS
// Makes a call no helper's filter allows, so that a test can watch the helper end by SIGSYS.
void MakeForbiddenCall();
#endif

} // namespace fotorake
