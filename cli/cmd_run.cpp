/*
 * Runs a project from the command line: the run options are taken from the arguments before the
 * single project path, and the project is opened with its own picture library, which
 * RunProjectFromCli then works on.
 */
#include "cli/cli_project.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "model/picture_library.h"

namespace fotorake
{

int RunRun(CliContext& context, Args& args)
{
    RunOptionValues values;
    if (const auto error = values.Take(args); !error.empty())
        return context.Usage(error);
    const auto file = args.TakePositional();
    if (const auto leftover = args.Leftover(); !leftover.empty() || !file)
        return context.Usage(leftover.empty() ? "run needs PROJECT.FRP" : leftover);
    PictureLibrary pictures;
    CliProject project(context, &pictures);
    if (!project.Open(*file))
        return kExitFailed;
    return RunProjectFromCli(context, project, pictures, values, std::nullopt);
}

} // namespace fotorake
