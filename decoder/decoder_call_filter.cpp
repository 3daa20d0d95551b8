#include "decoder/decoder_call_filter.h"

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <unistd.h>

namespace fotorake
{

namespace
{
// Found by tracing the helper through pictures of every format it reads, still and animated, large and
// broken, up to its exit: the C library's allocator, libdav1d's and librsvg's worker threads, fontconfig.
const AllowedCall kAllowed[] = {
    // The protocol: the socket that is standard input and output.
    {SCMP_SYS(read), CallRule::FirstArgumentIs, STDIN_FILENO},
    {SCMP_SYS(write), CallRule::FirstArgumentIs, STDOUT_FILENO},
    // A full picture's pixels: a memory file, sealed against shrinking, grown, written through a mapping,
    // and passed with the answer on the socket.
    {SCMP_SYS(sendmsg), CallRule::FirstArgumentIs, STDOUT_FILENO},
    {SCMP_SYS(memfd_create)},
    {SCMP_SYS(ftruncate)},
    {SCMP_SYS(fcntl), CallRule::SecondArgumentIs, F_ADD_SEALS},
    // The libraries' warnings, to standard error (which the client points at /dev/null). glib first asks
    // whether it is a journal's socket; it is not.
    {SCMP_SYS(write), CallRule::FirstArgumentIs, STDERR_FILENO},
    {SCMP_SYS(writev), CallRule::FirstArgumentIs, STDERR_FILENO},
    {SCMP_SYS(getpeername), CallRule::FailsWith, ENOTSOCK},
    {SCMP_SYS(ioctl), CallRule::FailsWith, ENOTTY},
    // Memory.
    {SCMP_SYS(mmap)},
    {SCMP_SYS(munmap)},
    {SCMP_SYS(mprotect)},
    {SCMP_SYS(madvise)},
    {SCMP_SYS(mremap)},
    {SCMP_SYS(brk)},
    // Worker threads of the AV1 and SVG decoders: a thread of this process, never a new process. The
    // C library tries clone3 first, whose flags the filter cannot see, and falls back to clone.
    {SCMP_SYS(clone), CallRule::FirstArgumentHasBits, CLONE_THREAD | CLONE_VM},
    {SCMP_SYS(clone3), CallRule::FailsWith, ENOSYS},
    {SCMP_SYS(set_robust_list)},
    {SCMP_SYS(rseq)},
    {SCMP_SYS(sigaltstack)},
    {SCMP_SYS(sched_getaffinity)},
    {SCMP_SYS(gettid)},
    {SCMP_SYS(getpid)},
    {SCMP_SYS(futex)},
    {SCMP_SYS(sched_yield)},
    {SCMP_SYS(clock_gettime)},
    {SCMP_SYS(clock_nanosleep)},
    {SCMP_SYS(nanosleep)},
    {SCMP_SYS(getrandom)},
    // libtiff weighs a strip's allocation against the machine's memory.
    {SCMP_SYS(sysinfo)},
    // Fonts and configuration looked for late (a drawing's text): the look fails, the text is drawn with
    // what was loaded at start-up.
    {SCMP_SYS(openat), CallRule::FailsWith, EACCES},
    {SCMP_SYS(open), CallRule::FailsWith, EACCES},
    {SCMP_SYS(access), CallRule::FailsWith, EACCES},
    {SCMP_SYS(newfstatat)},
    {SCMP_SYS(fstat)},
    {SCMP_SYS(close)},
};
} // namespace

CallFilterResult InstallDecoderCallFilter()
{
    return InstallCallFilter(kAllowed);
}

} // namespace fotorake
