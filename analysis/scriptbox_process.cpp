#include "analysis/scriptbox_process.h"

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

extern char** environ;

namespace
{
// How long a helper whose input was closed gets to end by itself before it is killed.
constexpr auto kExitGrace = std::chrono::milliseconds(500);

// Waits until the socket is ready for `events` or the deadline passes.
bool WaitFor(int socket, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{socket, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        return true;
    }
}
} // namespace

std::unique_ptr<ScriptboxProcess> ScriptboxProcess::Start(const std::filesystem::path& program,
                                                          std::chrono::milliseconds timeout, std::string& error)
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
    std::unique_ptr<ScriptboxProcess> process(new ScriptboxProcess(pid, std::move(ours)));
    std::string hello(kScriptboxHelloSize, '\0');
    const auto flags = process->Receive(hello, std::chrono::steady_clock::now() + timeout) ? DecodeScriptboxHello(hello)
                                                                                           : std::nullopt;
    if (!flags)
    {
        error = path + ": no greeting from the helper";
        return nullptr;
    }
    process->filtered_ = (*flags & kScriptboxUnfiltered) == 0;
    return process;
}

ScriptboxProcess::~ScriptboxProcess()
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

std::optional<ScriptboxAnswer> ScriptboxProcess::Analyse(std::string_view document, std::chrono::milliseconds budget,
                                                         std::chrono::milliseconds wait,
                                                         const ScriptboxDocumentOptions& options)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    if (pid_ <= 0 || document.size() > kScriptboxMaxDocument)
        return std::nullopt;
    std::optional<ScriptboxAnswer> answer;
    if (Send(EncodeScriptboxRequest(document, static_cast<std::uint32_t>(budget.count()), options.maxFetches,
                                    options.scrollRounds, options.markup),
             deadline))
        answer = ReceiveAnswer(deadline, options);
    if (!answer)
        Kill();
    return answer;
}

std::optional<ScriptboxAnswer> ScriptboxProcess::ReceiveAnswer(Deadline deadline,
                                                               const ScriptboxDocumentOptions& options)
{
    std::uint32_t fetchesLeft = options.maxFetches;
    for (;;)
    {
        std::string header(kScriptboxAnswerHeaderSize, '\0');
        if (!Receive(header, deadline))
            return std::nullopt;
        if (const auto length = DecodeScriptboxAnswerHeader(header))
        {
            std::string payload(*length, '\0');
            if (!Receive(payload, deadline))
                return std::nullopt;
            return DecodeScriptboxAnswerPayload(payload);
        }
        const auto length = DecodeScriptboxFetchHeader(header, kScriptboxMaxFetchRequestPayload);
        std::string payload(length.value_or(0), '\0');
        if (!length || !Receive(payload, deadline))
            return std::nullopt;
        const auto requests = DecodeScriptboxFetchRequestPayload(payload);
        // The helper counts its fetches too: one that asks past its allowance is out of step.
        if (!requests || requests->empty() || requests->size() > fetchesLeft)
            return std::nullopt;
        fetchesLeft -= static_cast<std::uint32_t>(requests->size());
        const auto asked = std::chrono::steady_clock::now();
        std::vector<ScriptboxFetchAnswer> answers =
            options.fetch ? options.fetch(*requests) : std::vector<ScriptboxFetchAnswer>();
        answers.resize(requests->size());
        for (ScriptboxFetchAnswer& answer : answers)
        {
            if (answer.body.size() > kScriptboxMaxFetchBody)
                answer.body.resize(kScriptboxMaxFetchBody);
        }
        // The helper's clock stands still while the fetches are made; so does this wait's.
        const auto fetched = std::chrono::steady_clock::now();
        if (!Send(EncodeScriptboxFetchAnswers(answers), deadline + (fetched - asked)))
            return std::nullopt;
        deadline += fetched - asked;
    }
}

bool ScriptboxProcess::Ready()
{
    if (pid_ <= 0)
        return false;
    // An idle helper says nothing; readable data or a hang-up means it died or broke step.
    pollfd entry{socket_.Get(), POLLIN, 0};
    if (poll(&entry, 1, 0) != 0)
    {
        Kill();
        return false;
    }
    return true;
}

bool ScriptboxProcess::Send(std::string_view bytes, Deadline deadline)
{
    // send, not write: a helper that died is a failed send, never a SIGPIPE for this program.
    return TransferFully(
               bytes.size(),
               [&](std::size_t done)
               { return send(socket_.Get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL); },
               [&] { return WaitFor(socket_.Get(), POLLOUT, deadline); })
        .Complete();
}

bool ScriptboxProcess::Receive(std::string& buffer, Deadline deadline)
{
    return TransferFully(
               buffer.size(),
               [&](std::size_t done) { return recv(socket_.Get(), buffer.data() + done, buffer.size() - done, 0); },
               [&] { return WaitFor(socket_.Get(), POLLIN, deadline); })
        .Complete();
}

void ScriptboxProcess::Kill()
{
    socket_.Reset();
    if (pid_ <= 0)
        return;
    // A helper the filter already ended keeps its SIGSYS: the kill cannot change how it ended.
    kill(pid_, SIGKILL);
    int status = 0;
    pid_t done = -1;
    while ((done = waitpid(pid_, &status, 0)) < 0 && errno == EINTR)
    {
    }
    stoppedByCallFilter_ = done == pid_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
    pid_ = -1;
}
