#pragma once

// The system-call allow-list of fotorake-scriptbox: once a page's scripts could be running, the kernel
// ends the helper (SIGSYS) at the first call that running a document does not need, so that a script
// that took over the engine still cannot reach the harvester (ptrace, kill), other processes' memory,
// programs (execve) or anything else the user may.

enum class CallFilterResult
{
    Installed,
    NoKernelSupport, // the kernel has no seccomp filters: the helper runs without one and says so
    Failed,
};

// Installs the filter on every thread of the helper. statmDescriptor is the one descriptor besides the
// protocol's that the helper reads (its watchdog's view of resident memory).
[[nodiscard]] CallFilterResult InstallCallFilter(int statmDescriptor);

#ifdef FOTORAKE_TEST_HOOKS
// Makes a call the filter forbids, so that a test can watch the helper end by SIGSYS.
void MakeForbiddenCall();
#endif
