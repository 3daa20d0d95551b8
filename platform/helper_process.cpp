#include "platform/helper_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/fd_io.h"

// The process environment; declared here, outside our namespace, where the C library defines it.
extern char** environ;

namespace fotorake
{

namespace
{
// How long a helper whose input was closed gets to end by itself before it is killed.
constexpr auto kExitGrace = std::chrono::milliseconds(500);

// Waits until the socket is ready for `events` or the deadline passes.
bool WaitFor(int socket, short events, HelperProcess::Deadline deadline)
{
    for (;;)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{socket, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready <= 0)
            continue;
        return true;
    }
}
} // namespace

std::unique_ptr<HelperProcess> HelperProcess::Spawn(const std::filesystem::path& program, std::string& error)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    {
        error = std::string("no socket pair: ") + std::strerror(errno);
        return nullptr;
    }
    FileDescriptor ours(ends[0]);
    FileDescriptor theirs(ends[1]);
    // The child's end becomes its descriptors 0 and 1; kept above 2 so that placing it is always a copy.
    if (theirs.Get() < 3)
        theirs.Reset(fcntl(theirs.Get(), F_DUPFD_CLOEXEC, 3));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string path = program.string();
    char* arguments[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned =
        theirs.IsOpen() ? posix_spawn(&pid, path.c_str(), &actions, nullptr, arguments, environ) : errno;
    posix_spawn_file_actions_destroy(&actions);
    theirs.Reset();
    if (spawned != 0)
    {
        error = path + ": " + std::strerror(spawned);
        return nullptr;
    }
    fcntl(ours.Get(), F_SETFL, fcntl(ours.Get(), F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<HelperProcess>(new HelperProcess(pid, std::move(ours)));
}

HelperProcess::~HelperProcess()
{
    if (pid_ <= 0)
        return;
    // Its input closes: an idle helper ends by itself.
    socket_.Reset();
    const auto deadline = std::chrono::steady_clock::now() + kExitGrace;
    while (std::chrono::steady_clock::now() < deadline)
    {
        const pid_t done = waitpid(pid_, nullptr, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Kill();
}

bool HelperProcess::Send(std::string_view bytes, Deadline deadline)
{
    if (!socket_.IsOpen())
        return false;
    // send, not write: a helper that died is a failed send, never a SIGPIPE for this program.
    return TransferFully(
               bytes.size(),
               [&](std::size_t done)
               { return send(socket_.Get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL); },
               [&] { return WaitFor(socket_.Get(), POLLOUT, deadline); })
        .Complete();
}

bool HelperProcess::Receive(void* into, std::size_t size, Deadline deadline)
{
    if (!socket_.IsOpen())
        return false;
    auto* bytes = static_cast<char*>(into);
    return TransferFully(
               size, [&](std::size_t done) { return recv(socket_.Get(), bytes + done, size - done, 0); },
               [&] { return WaitFor(socket_.Get(), POLLIN, deadline); })
        .Complete();
}

bool HelperProcess::Idle()
{
    if (pid_ <= 0)
        return false;
    pollfd entry{socket_.Get(), POLLIN, 0};
    if (poll(&entry, 1, 0) != 0)
    {
        Kill();
        return false;
    }
    return true;
}

void HelperProcess::Kill()
{
    socket_.Reset();
    if (pid_ <= 0)
        return;
    // A helper that already died keeps its signal: the kill cannot change how it ended.
    kill(pid_, SIGKILL);
    int status = 0;
    pid_t done = -1;
    while ((done = waitpid(pid_, &status, 0)) < 0 && errno == EINTR)
    {
    }
    if (done == pid_)
        Reap(status);
    pid_ = -1;
}

void HelperProcess::Reap(int status)
{
    stoppedByCallFilter_ = WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
    crashed_ = WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL;
}

} // namespace fotorake
