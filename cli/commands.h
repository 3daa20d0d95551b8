/*
 * Declares the entry point of each fotorake-cli command. Every one has the signature of
 * CliCommand::run, so it can stand as the run pointer of a command table entry. main calls it with
 * the shared CliContext and the Args left after the command word, and returns its result as the
 * process exit status.
 */
#pragma once

#include "cli/args.h"
#include "cli/cli_context.h"

namespace fotorake
{

// Entry points of the commands; each is defined in its own cmd_*.cpp.
int RunOptions(CliContext& context, Args& args);
// When a command returns nonzero with --format json and no error has been reported yet, main
// prints one error object of its own.
int RunProfile(CliContext& context, Args& args);
int RunNew(CliContext& context, Args& args);
int RunTask(CliContext& context, Args& args);
int RunPassword(CliContext& context, Args& args);
int RunLinks(CliContext& context, Args& args);
int RunInspect(CliContext& context, Args& args);
int RunRun(CliContext& context, Args& args);
int RunCrawl(CliContext& context, Args& args);
int RunPictures(CliContext& context, Args& args);
int RunSearch(CliContext& context, Args& args);
int RunCheck(CliContext& context, Args& args);
int RunUncheck(CliContext& context, Args& args);
int RunInvert(CliContext& context, Args& args);
int RunDeleteChecked(CliContext& context, Args& args);
int RunCopyChecked(CliContext& context, Args& args);
int RunMoveChecked(CliContext& context, Args& args);
int RunExport(CliContext& context, Args& args);
int RunDelete(CliContext& context, Args& args);
int RunCopy(CliContext& context, Args& args);
int RunMove(CliContext& context, Args& args);
int RunNotes(CliContext& context, Args& args);
int RunReport(CliContext& context, Args& args);
int RunSimilar(CliContext& context, Args& args);
int RunDb(CliContext& context, Args& args);

} // namespace fotorake
