#include "scriptbox/call_filter.h"

#include <cerrno>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// What an allowed call may be asked for.
enum class Only
{
    Any,
    Input,       // its first argument is standard input (the requests)
    Output,      // its first argument is standard output (the answers)
    Statistics,  // its first argument is the watchdog's /proc/self/statm
    OwnCpuLimit, // prlimit64 of this process's processor-time limit, set before each document
    OwnUsage,    // getrusage of this process
    Refused,     // not made: the call fails with EMFILE, as it would for want of descriptors anyway
};

struct AllowedCall
{
    int call;
    Only only;
};

// Everything running a document needs, found by tracing the helper through documents of every kind
// (scripts, dates, timers, forms, lists, large heaps, budget overruns) up to its exit: QJSEngine with
// its JIT and collector, libxml2, the watchdog thread and the request loop.
const AllowedCall kAllowed[] = {
    // The protocol and the watchdog.
    {SCMP_SYS(read), Only::Input},
    {SCMP_SYS(write), Only::Output},
    {SCMP_SYS(pread64), Only::Statistics},
    // Memory: the engine's heap, its collector and its JIT (executable pages made by mprotect).
    {SCMP_SYS(mmap), Only::Any},
    {SCMP_SYS(munmap), Only::Any},
    {SCMP_SYS(mprotect), Only::Any},
    {SCMP_SYS(madvise), Only::Any},
    {SCMP_SYS(mremap), Only::Any},
    {SCMP_SYS(brk), Only::Any},
    // The engine asks for its heap as a memory file first and falls back to anonymous memory.
    {SCMP_SYS(memfd_create), Only::Refused},
    // ...and closes the descriptor it did not get. Closing gives nothing new.
    {SCMP_SYS(close), Only::Any},
    // Threads waiting for each other, time, timers' sleeps.
    {SCMP_SYS(futex), Only::Any},
    {SCMP_SYS(sched_yield), Only::Any},
    {SCMP_SYS(clock_gettime), Only::Any},
    {SCMP_SYS(clock_getres), Only::Any},
    {SCMP_SYS(gettimeofday), Only::Any},
    {SCMP_SYS(time), Only::Any},
    {SCMP_SYS(nanosleep), Only::Any},
    {SCMP_SYS(clock_nanosleep), Only::Any},
    {SCMP_SYS(getrandom), Only::Any},
    // Each local time made by a script has the C library look whether /etc/localtime changed; a stat
    // opens nothing, and without it the library would try to read the file again.
    {SCMP_SYS(newfstatat), Only::Any},
    // The processor-time cap of each document.
    {SCMP_SYS(prlimit64), Only::OwnCpuLimit},
    {SCMP_SYS(getrusage), Only::OwnUsage},
    // Signals and the end (a thread that ends blocks its signals first).
    {SCMP_SYS(rt_sigreturn), Only::Any},
    {SCMP_SYS(rt_sigprocmask), Only::Any},
    {SCMP_SYS(exit), Only::Any},
    {SCMP_SYS(exit_group), Only::Any},
#ifdef FOTORAKE_SANITIZER_BUILD
    // Builds with AddressSanitizer only: its reports go to standard error (which it asks whether it is a
    // terminal) with stacks read from the program's file, and the leak check at exit runs a tracer task
    // that stops the helper's threads and reads /proc.
    {SCMP_SYS(read), Only::Any},
    {SCMP_SYS(write), Only::Any},
    {SCMP_SYS(ioctl), Only::Any},
    {SCMP_SYS(fcntl), Only::Any},
    {SCMP_SYS(open), Only::Any},
    {SCMP_SYS(openat), Only::Any},
    {SCMP_SYS(lseek), Only::Any},
    {SCMP_SYS(getdents), Only::Any},
    {SCMP_SYS(getdents64), Only::Any},
    {SCMP_SYS(readlink), Only::Any},
    {SCMP_SYS(pipe2), Only::Any},
    {SCMP_SYS(clone), Only::Any},
    {SCMP_SYS(ptrace), Only::Any},
    {SCMP_SYS(wait4), Only::Any},
    {SCMP_SYS(prctl), Only::Any},
    {SCMP_SYS(getpid), Only::Any},
    {SCMP_SYS(getppid), Only::Any},
    {SCMP_SYS(gettid), Only::Any},
    {SCMP_SYS(tgkill), Only::Any},
    {SCMP_SYS(rt_sigaction), Only::Any},
    {SCMP_SYS(sigaltstack), Only::Any},
    {SCMP_SYS(sched_getaffinity), Only::Any},
#endif
};

bool Allow(scmp_filter_ctx filter, const AllowedCall& allowed, int statmDescriptor)
{
    // libseccomp's SCMP_A0 macros are C compound literals; the comparison is spelled out instead.
    const auto equals = [](unsigned int argument, scmp_datum_t value) {
        return scmp_arg_cmp{argument, SCMP_CMP_EQ, value, 0};
    };
    const auto first = [&](scmp_datum_t value) { return equals(0, value); };
    switch (allowed.only)
    {
    case Only::Any:
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, allowed.call, 0) == 0;
    case Only::Input:
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, allowed.call, 1, first(STDIN_FILENO)) == 0;
    case Only::Output:
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, allowed.call, 1, first(STDOUT_FILENO)) == 0;
    case Only::Statistics:
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, allowed.call, 1,
                                first(static_cast<scmp_datum_t>(statmDescriptor))) == 0;
    case Only::OwnCpuLimit:
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, allowed.call, 2, first(0), equals(1, RLIMIT_CPU)) == 0;
    case Only::OwnUsage:
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, allowed.call, 1, first(RUSAGE_SELF)) == 0;
    case Only::Refused:
        return seccomp_rule_add(filter, SCMP_ACT_ERRNO(EMFILE), allowed.call, 0) == 0;
    }
    return false;
}

bool KernelHasFilters()
{
    // Without seccomp in the kernel the question itself is refused.
    return prctl(PR_GET_SECCOMP, 0, 0, 0, 0) >= 0 || errno != EINVAL;
}
} // namespace

CallFilterResult InstallCallFilter(int statmDescriptor)
{
    if (!KernelHasFilters())
        return CallFilterResult::NoKernelSupport;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (filter == nullptr)
        return CallFilterResult::Failed;
    // The watchdog thread is already running: the filter is put on every thread at once.
    bool built = seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    for (const AllowedCall& allowed : kAllowed)
        built = built && Allow(filter, allowed, statmDescriptor);
    const bool loaded = built && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return loaded ? CallFilterResult::Installed : CallFilterResult::Failed;
}

#ifdef FOTORAKE_TEST_HOOKS
void MakeForbiddenCall()
{
    // A socket is what a script that took over the engine would reach for first.
    (void)syscall(SYS_socket, AF_INET, SOCK_STREAM, 0);
}
#endif
