#pragma once

#include <string>
#include <vector>

struct CliResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built fotorake-cli (path from the FOTORAKE_CLI environment variable that ctest sets) with
// the given arguments and standard input, and collects what it printed.
[[nodiscard]] CliResult RunCli(const std::vector<std::string>& arguments, const std::string& input = {});
