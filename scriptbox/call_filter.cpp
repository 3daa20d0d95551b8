#include "scriptbox/call_filter.h"

#include <cerrno>
#include <seccomp.h>
#include <unistd.h>
#include <vector>

namespace fotorake
{

CallFilterResult InstallScriptCallFilter(int statmDescriptor)
{
    // Everything running a document needs, found by tracing the helper through documents of every kind
    // (scripts, dates, timers, forms, lists, large heaps, budget overruns) up to its exit: QJSEngine with
    // its JIT and collector, libxml2, the watchdog thread and the request loop.
    const std::vector<AllowedCall> allowed = {
        // The protocol (standard input and output) and the watchdog's /proc/self/statm.
        {SCMP_SYS(read), CallRule::FirstArgumentIs, STDIN_FILENO},
        {SCMP_SYS(write), CallRule::FirstArgumentIs, STDOUT_FILENO},
        {SCMP_SYS(pread64), CallRule::FirstArgumentIs, static_cast<std::uint64_t>(statmDescriptor)},
        // Memory: the engine's heap, its collector and its JIT (executable pages made by mprotect).
        {SCMP_SYS(mmap)},
        {SCMP_SYS(munmap)},
        {SCMP_SYS(mprotect)},
        {SCMP_SYS(madvise)},
        {SCMP_SYS(mremap)},
        {SCMP_SYS(brk)},
        // The engine asks for its heap as a memory file first and falls back to anonymous memory when
        // refused, as it would be for want of descriptors anyway...
        {SCMP_SYS(memfd_create), CallRule::FailsWith, EMFILE},
        // ...and closes the descriptor it did not get. Closing gives nothing new.
        {SCMP_SYS(close)},
        // Threads waiting for each other, time, timers' sleeps.
        {SCMP_SYS(futex)},
        {SCMP_SYS(sched_yield)},
        {SCMP_SYS(clock_gettime)},
        {SCMP_SYS(clock_getres)},
        {SCMP_SYS(gettimeofday)},
        {SCMP_SYS(time)},
        {SCMP_SYS(nanosleep)},
        {SCMP_SYS(clock_nanosleep)},
        {SCMP_SYS(getrandom)},
        // Each local time made by a script has the C library look whether /etc/localtime changed; a stat
        // opens nothing, and without it the library would try to read the file again.
        {SCMP_SYS(newfstatat)},
    };
    return InstallCallFilter(allowed);
}

} // namespace fotorake
