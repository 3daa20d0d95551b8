/*
 * Runs a tinyproxy child process for one test. The constructor takes a free loopback port, writes
 * a configuration with it and the Basic credentials, and forks and execs the program. It then
 * polls until the port accepts connections. The destructor sends SIGTERM and reaps the child.
 */
#include "tests/support/tinyproxy_process.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/loopback_port.h"
#include "tests/support/wait_for.h"

namespace fotorake
{

std::filesystem::path TinyproxyProcess::Program()
{
    // The first executable candidate wins; none found gives an empty path.
    for (const char* candidate : {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy", "/usr/local/bin/tinyproxy"})
    {
        if (access(candidate, X_OK) == 0)
            return candidate;
    }
    return {};
}

TinyproxyProcess::TinyproxyProcess(const std::filesystem::path& folder, const std::string& user,
                                   const std::string& password)
    : port_(FreeLoopbackPort())
{
    const std::filesystem::path program = Program();
    const std::filesystem::path config = folder / "tinyproxy.conf";
    const std::filesystem::path log = folder / "tinyproxy.log";
    {
        std::ofstream out(config);
        out << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 16\nAllow 127.0.0.1\n"
            << "BasicAuth " << user << " " << password << "\nDisableViaHeader Yes\nLogLevel Warning\n";
    }
    pid_ = fork();
    if (pid_ == 0)
    {
        // The child's output goes to the log file named in the start-up error; "-d" keeps
        // tinyproxy in the foreground so pid_ stays the process to stop.
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(output, 1);
        dup2(output, 2);
        execl(program.c_str(), program.c_str(), "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
        // Reached only if exec failed; 127 is the shell's code for a program that could not be
        // run.
        _exit(127);
    }
    if (pid_ < 0)
        throw std::runtime_error("cannot start tinyproxy");
    // A throwing constructor runs no destructor, so the child is killed and reaped here first.
    if (!WaitFor([this] { return LoopbackAccepts(port_); }, std::chrono::seconds(10)))
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("tinyproxy did not start; see " + log.string());
    }
}

TinyproxyProcess::~TinyproxyProcess()
{
    if (pid_ > 0)
    {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace fotorake
