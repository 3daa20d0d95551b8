/*
 * Reads the project, --task and --id arguments that library commands share into a LibraryTarget,
 * and reports the first malformed one as a usage error through status. OpenLibraryTarget adds the
 * leftover check and opens the project, and BulkExitStatus maps a bulk result to an exit status.
 */
#include "cli/library_command.h"

#include "cli/cli_library.h"
#include "cli/library_args.h"
#include "library/bulk_operations.h"

namespace fotorake
{

std::optional<LibraryTarget> TakeLibraryTarget(CliContext& context, Args& args, bool allowIds, int& status)
{
    LibraryTarget target;
    const auto file = args.TakePositional();
    const auto task = args.TakeValue("--task");
    // All three are taken before any check, so they are removed from args even when a check then
    // fails.
    const std::vector<std::string> ids = allowIds ? args.TakeValues("--id") : std::vector<std::string>();
    status = kExitOk;
    if (!file)
    {
        status = context.Usage("the command needs PROJECT.FRP");
        return std::nullopt;
    }
    target.project = *file;
    if (task)
    {
        const auto taskId = TaskIdFrom(*task);
        if (!taskId)
        {
            status = context.Usage("--task takes a task id (0 for every task), got " + *task);
            return std::nullopt;
        }
        target.taskId = *taskId;
    }
    // This is checked after the task id is parsed, so a malformed --task is reported before the
    // conflict.
    if (task && !ids.empty())
    {
        status = context.Usage("--task and --id exclude each other");
        return std::nullopt;
    }
    for (const std::string& text : ids)
    {
        const auto id = PictureIdFrom(text);
        if (!id)
        {
            status = context.Usage("--id takes a picture id, got " + text);
            return std::nullopt;
        }
        target.pictureIds.push_back(*id);
    }
    return target;
}

std::optional<LibraryTarget> OpenLibraryTarget(CliContext& context, Args& args, bool allowIds, CliLibrary& library,
                                               int& status)
{
    auto target = TakeLibraryTarget(context, args, allowIds, status);
    if (!target)
        return std::nullopt;
    if (const auto leftover = args.Leftover(); !leftover.empty())
    {
        status = context.Usage(leftover);
        return std::nullopt;
    }
    if (!library.Open(target->project))
    {
        // No usage text is given here; the status alone marks the failed open.
        status = kExitFailed;
        return std::nullopt;
    }
    return target;
}

int BulkExitStatus(const BulkResult& result)
{
    // Cancellation outranks failures, so a cancelled run that also has failed pictures still gives
    // kExitCancelled.
    if (result.cancelled)
        return kExitCancelled;
    return result.failed > 0 ? kExitFailed : kExitOk;
}

} // namespace fotorake
