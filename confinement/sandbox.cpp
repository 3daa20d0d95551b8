#include "confinement/sandbox.h"

#include <climits>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fotorake
{

bool SanitizerBuild()
{
#ifdef FOTORAKE_SANITIZER_BUILD
    return true;
#else
    return false;
#endif
}

void EnterSandbox()
{
    if (syscall(SYS_close_range, 3U, UINT_MAX, 0U) != 0)
    {
        for (int descriptor = 3; descriptor < 65536; ++descriptor)
            close(descriptor);
    }
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

bool LockDown(std::size_t addressSpaceBytes, unsigned newDescriptors)
{
    if (!SanitizerBuild())
    {
        const rlimit space{addressSpaceBytes, addressSpaceBytes};
        if (setrlimit(RLIMIT_AS, &space) != 0)
            return false;
    }
    // Descriptor numbers at or above the limit cannot be created; existing ones stay usable. The
    // sanitizers' runtime probes memory through pipes of its own, so it keeps a few numbers.
    const rlim_t descriptors = SanitizerBuild() ? 64 : (newDescriptors == 0 ? 0 : 3 + newDescriptors);
    const rlimit files{descriptors, descriptors};
    return setrlimit(RLIMIT_NOFILE, &files) == 0;
}

void LimitProcessorTime(std::chrono::seconds forNextItem)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto used = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1;
    rlimit limit{};
    getrlimit(RLIMIT_CPU, &limit);
    limit.rlim_cur = static_cast<rlim_t>(used + forNextItem.count());
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_CPU, &limit);
}

} // namespace fotorake
