#pragma once

#include <span>
#include <string_view>

#include "cli/args.h"
#include "cli/cli_context.h"

namespace fotorake
{

// One command of fotorake-cli. Each command lives in its own cmd_*.cpp and is listed once in
// command_table.cpp.
struct CliCommand
{
    std::string_view name;
    std::string_view usage;   // the argument synopsis shown by --help
    std::string_view summary; // one line
    int (*run)(CliContext& context, Args& args);
};

[[nodiscard]] std::span<const CliCommand> CliCommands();

} // namespace fotorake
