#pragma once

#include "cli/args.h"
#include "cli/cli_context.h"

// Entry points of the commands; each is defined in its own cmd_*.cpp.
int RunOptions(CliContext& context, Args& args);
int RunProfile(CliContext& context, Args& args);
int RunNew(CliContext& context, Args& args);
int RunTask(CliContext& context, Args& args);
int RunPassword(CliContext& context, Args& args);
int RunLinks(CliContext& context, Args& args);
int RunInspect(CliContext& context, Args& args);
int RunRun(CliContext& context, Args& args);
int RunCrawl(CliContext& context, Args& args);
int RunPictures(CliContext& context, Args& args);
