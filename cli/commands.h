#pragma once

#include "cli/args.h"
#include "cli/cli_context.h"

// Entry points of the commands; each is defined in its own cmd_*.cpp.
int RunOptions(CliContext& context, Args& args);
