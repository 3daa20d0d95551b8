/*
 * Sets a project's password: it opens the one named project file and maps the session's result to
 * an exit code, with Cancelled giving kExitCancelled and Failed, or any value outside the listed
 * cases, giving kExitFailed.
 */
#include "cli/cli_project.h"
#include "cli/commands.h"

namespace fotorake
{

int RunPassword(CliContext& context, Args& args)
{
    const auto file = args.TakePositional();
    if (const auto leftover = args.Leftover(); !leftover.empty() || !file)
        return context.Usage(leftover.empty() ? "password needs PROJECT.FRP" : leftover);
    CliProject project(context);
    if (!project.Open(*file))
        return kExitFailed;
    switch (project.Session().SetPassword())
    {
    case ProjectSession::PasswordResult::Written:
        return kExitOk;
    case ProjectSession::PasswordResult::Cancelled:
        return kExitCancelled;
    case ProjectSession::PasswordResult::Failed:
        break;
    }
    return kExitFailed;
}

} // namespace fotorake
