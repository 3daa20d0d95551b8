#include "confinement/system_call_filter.h"

#include <cerrno>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fotorake
{

namespace
{
// What every confined helper needs whatever its work: the processor-time cap of each request on this
// process only, signals, and the end (a thread that ends blocks its signals first).
const AllowedCall kEveryHelperCalls[] = {
    {SCMP_SYS(prlimit64), CallRule::FirstTwoArgumentsAre, 0, RLIMIT_CPU},
    {SCMP_SYS(getrusage), CallRule::FirstArgumentIs, static_cast<std::uint64_t>(RUSAGE_SELF)},
    {SCMP_SYS(rt_sigreturn)},
    {SCMP_SYS(rt_sigprocmask)},
    {SCMP_SYS(exit)},
    {SCMP_SYS(exit_group)},
};

#ifdef FOTORAKE_SANITIZER_BUILD
// Sanitizer builds only: reports go to standard error (which the runtime asks whether it is a terminal)
// with stacks read from the program's file, the leak check at exit runs a tracer task that stops the
// helper's threads and reads /proc, and ThreadSanitizer's background thread reads the time of day by a
// direct call, not through the vDSO.
const AllowedCall kSanitizerCalls[] = {
    {SCMP_SYS(read)},   {SCMP_SYS(write)},        {SCMP_SYS(open)},         {SCMP_SYS(openat)},
    {SCMP_SYS(lseek)},  {SCMP_SYS(getdents)},     {SCMP_SYS(getdents64)},   {SCMP_SYS(readlink)},
    {SCMP_SYS(pipe2)},  {SCMP_SYS(clone)},        {SCMP_SYS(ptrace)},       {SCMP_SYS(wait4)},
    {SCMP_SYS(prctl)},  {SCMP_SYS(getpid)},       {SCMP_SYS(getppid)},      {SCMP_SYS(gettid)},
    {SCMP_SYS(tgkill)}, {SCMP_SYS(rt_sigaction)}, {SCMP_SYS(sigaltstack)},  {SCMP_SYS(sched_getaffinity)},
    {SCMP_SYS(ioctl)},  {SCMP_SYS(fcntl)},        {SCMP_SYS(gettimeofday)},
};
#endif

bool Allow(scmp_filter_ctx filter, const AllowedCall& allowed)
{
    // libseccomp's SCMP_A0 macros are C compound literals; the comparisons are spelled out instead.
    const scmp_arg_cmp first{0, SCMP_CMP_EQ, allowed.value, 0};
    const scmp_arg_cmp second{1, SCMP_CMP_EQ, allowed.second, 0};
    const scmp_arg_cmp bits{0, SCMP_CMP_MASKED_EQ, allowed.value, allowed.value};
    switch (allowed.rule)
    {
    case CallRule::Any:
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, allowed.call, 0) == 0;
    case CallRule::FirstArgumentIs:
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, allowed.call, 1, first) == 0;
    case CallRule::FirstTwoArgumentsAre:
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, allowed.call, 2, first, second) == 0;
    case CallRule::FirstArgumentHasBits:
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, allowed.call, 1, bits) == 0;
    case CallRule::FailsWith:
        return seccomp_rule_add(filter, SCMP_ACT_ERRNO(static_cast<std::uint32_t>(allowed.value)), allowed.call, 0) ==
               0;
    }
    return false;
}

bool KernelHasFilters()
{
    // Without seccomp in the kernel the question itself is refused.
    return prctl(PR_GET_SECCOMP, 0, 0, 0, 0) >= 0 || errno != EINVAL;
}
} // namespace

CallFilterResult InstallCallFilter(std::span<const AllowedCall> allowed)
{
    if (!KernelHasFilters())
        return CallFilterResult::NoKernelSupport;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (filter == nullptr)
        return CallFilterResult::Failed;
    // Threads may be running already: the filter is put on every thread at once.
    bool built = seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    for (const AllowedCall& call : kEveryHelperCalls)
        built = built && Allow(filter, call);
    for (const AllowedCall& call : allowed)
        built = built && Allow(filter, call);
#ifdef FOTORAKE_SANITIZER_BUILD
    // A call the list already refuses stays refused: the kernel's filter takes one action per call.
    for (const AllowedCall& call : kSanitizerCalls)
        (void)Allow(filter, call);
#endif
    const bool loaded = built && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return loaded ? CallFilterResult::Installed : CallFilterResult::Failed;
}

#ifdef FOTORAKE_TEST_HOOKS
void MakeForbiddenCall()
{
    // A socket is what code that took a helper over would reach for first.
    (void)syscall(SYS_socket, AF_INET, SOCK_STREAM, 0);
}
#endif

} // namespace fotorake
