/*
 * Creates a new project file: it takes one project path and an optional --name, starts an empty
 * project in a session, renames task 0 to the given name when there is one, and saves the project
 * under the path.
 */
#include <filesystem>

#include "cli/cli_project.h"
#include "cli/commands.h"
#include "model/task_commands.h"

namespace fotorake
{

int RunNew(CliContext& context, Args& args)
{
    const auto name = args.TakeValue("--name");
    const auto file = args.TakePositional();
    if (const auto leftover = args.Leftover(); !leftover.empty() || !file)
        return context.Usage(leftover.empty() ? "new needs PROJECT.FRP" : leftover);
    std::error_code error;
    // An error from exists is treated like an existing file, so a path that can't be checked is
    // never written.
    if (std::filesystem::exists(*file, error) || error)
        return context.Fail(*file + " already exists; a new project never replaces a file.");
    CliProject project(context);
    project.Session().NewProject();
    if (name)
        RenameTask(project.Project(), 0, *name);
    if (!project.Session().SaveAs(*file))
        return context.Fail("Save project failed.");
    return kExitOk;
}

} // namespace fotorake
