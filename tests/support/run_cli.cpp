/*
 * Runs the CLI named by FOTORAKE_CLI as a child whose standard input, output and error are pipes.
 * The constructor writes all of the input and closes the input pipe. Signal delivers a signal and
 * waits until the child has taken it. Wait drains both output pipes to their end before reaping
 * the child, and RunCli is construction followed at once by Wait.
 */
#include "tests/support/run_cli.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/wait_for.h"

namespace fotorake
{

namespace
{
void ReadAvailable(int fd, std::string& into, bool& open)
{
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // End of stream (0) and errors both mark the pipe closed, which ends Wait's loop for it.
    if (got <= 0)
        open = false;
    else
        into.append(buffer, static_cast<std::size_t>(got));
}

// Whether the process has the signal waiting to be delivered, read from the masks the kernel shows:
// a signal that has left them has been handed to the program's handler. A process that is gone has
// nothing waiting.
bool SignalPending(pid_t process, int signal)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    // SigPnd and ShdPnd are hexadecimal masks with bit n-1 for signal n: SIGTERM (15) is bit 14,
    // 0x4000.
    const unsigned long long bit = 1ULL << (signal - 1);
    for (std::string line; std::getline(status, line);)
    {
        if (line.starts_with("State:\tZ"))
            return false;
        if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
            if ((std::stoull(line.substr(line.find(':') + 1), nullptr, 16) & bit) != 0)
                return true;
    }
    return false;
}
} // namespace

CliProcess::CliProcess(const std::vector<std::string>& arguments, const std::string& input)
{
    const char* program = std::getenv("FOTORAKE_CLI");
    if (program == nullptr)
        throw std::runtime_error("FOTORAKE_CLI is not set; run the tests through ctest");
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        throw std::runtime_error("pipe failed");
    child_ = fork();
    if (child_ == 0)
    {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // Only 0, 1 and 2 may stay open in the child; a stray write end of an output pipe would
        // keep Wait from ever seeing its end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program));
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty())
        (void)!write(in[1], input.data(), input.size());
    // Closing the write end gives the child end of file on its input.
    close(in[1]);
    out_ = out[0];
    err_ = err[0];
}

CliProcess::~CliProcess()
{
    if (child_ > 0)
        (void)Wait();
}

void CliProcess::Signal(int signal) const
{
    if (child_ <= 0)
        return;
    kill(child_, signal);
    // Two signals of one kind that are pending together arrive as one; a test that sends several
    // means each of them.
    if (signal != SIGKILL)
        (void)WaitFor([&] { return !SignalPending(child_, signal); });
}

CliResult CliProcess::Wait()
{
    CliResult result;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen)
    {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            break;
        // POLLHUP counts too, since a closed write end can report it without POLLIN; the read then
        // returns 0.
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP)) != 0)
            ReadAvailable(out_, result.out, outOpen);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0)
            ReadAvailable(err_, result.err, errOpen);
    }
    close(out_);
    close(err_);
    int status = 0;
    waitpid(child_, &status, 0);
    // Marks the child reaped, so the destructor does not Wait a second time.
    child_ = -1;
    // Death by a signal maps to 128 plus its number, as shells report it: SIGTERM gives 143.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

CliResult RunCli(const std::vector<std::string>& arguments, const std::string& input)
{
    return CliProcess(arguments, input).Wait();
}

} // namespace fotorake
