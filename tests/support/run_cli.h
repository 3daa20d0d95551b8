#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace fotorake
{

struct CliResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The built fotorake-cli (path from the FOTORAKE_CLI environment variable that ctest sets) running with
// the given arguments and standard input, for tests that act on it while it runs (signals).
class CliProcess
{
public:
    explicit CliProcess(const std::vector<std::string>& arguments, const std::string& input = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Sends the signal and returns once the program has received it (SIGKILL: at once).
    void Signal(int signal) const;
    // Collects what it printed until it ends, and its exit status.
    [[nodiscard]] CliResult Wait();
    [[nodiscard]] pid_t Pid() const { return child_; }

private:
    pid_t child_ = -1;
    int out_ = -1;
    int err_ = -1;
};

// Runs fotorake-cli to its end and collects what it printed.
[[nodiscard]] CliResult RunCli(const std::vector<std::string>& arguments, const std::string& input = {});

} // namespace fotorake
