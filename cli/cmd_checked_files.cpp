/*
 * Implements delete-checked, copy-checked and move-checked, which act on the target's checked
 * pictures through the bulk operations. Copy and move check the destination folder before the
 * library is opened. They answer the bulk operation's folder question with that one absolute path
 * each time. The number of failed pictures goes to the error stream, and BulkExitStatus decides
 * the exit status.
 */
#include <filesystem>
#include <ostream>

#include "cli/cli_library.h"
#include "cli/commands.h"
#include "cli/library_command.h"
#include "library/bulk_operations.h"

namespace fotorake
{

namespace
{
enum class FileAction
{
    Copy,
    Move,
};

int CopyOrMoveChecked(CliContext& context, Args& args, FileAction action)
{
    const char* name = action == FileAction::Copy ? "copy-checked" : "move-checked";
    int status = kExitOk;
    const auto target = TakeLibraryTarget(context, args, false, status);
    if (!target)
        return status;
    const auto folder = args.TakePositional();
    // A folder is required and no arguments may be left over; when only the folder is missing, the
    // message names both of the command's operands.
    if (const auto leftover = args.Leftover(); !leftover.empty() || !folder)
        return context.Usage(leftover.empty() ? std::string(name) + " needs PROJECT.FRP and DIR" : leftover);
    std::error_code error;
    if (!std::filesystem::is_directory(*folder, error))
        return context.Fail("No folder " + *folder + ".");
    // The folder is made absolute before the library opens, so a relative folder resolves against
    // the working directory the command started in.
    const std::filesystem::path chosen = std::filesystem::absolute(*folder, error);
    CliLibrary library(context);
    if (!library.Open(target->project))
        return kExitFailed;
    // The chooser ignores the picture path it is given and returns the same folder for each
    // picture, so no question is asked during the operation.
    const FolderChooser chooseFolder = [&](const std::filesystem::path&) { return std::optional(chosen); };
    const BulkResult result = action == FileAction::Copy ? CopyChecked(library.Library(), target->taskId, chooseFolder)
                                                         : MoveChecked(library.Library(), target->taskId, chooseFolder);
    if (result.failed > 0)
        *context.err << result.failed << " pictures could not be " << (action == FileAction::Copy ? "copied" : "moved")
                     << ".\n";
    return BulkExitStatus(result);
}
} // namespace

int RunDeleteChecked(CliContext& context, Args& args)
{
    int status = kExitOk;
    CliLibrary library(context);
    const auto target = OpenLibraryTarget(context, args, false, library, status);
    if (!target)
        return status;
    const BulkResult result = DeleteChecked(library.Library(), target->taskId);
    if (result.failed > 0)
        *context.err << result.failed << " pictures could not be deleted.\n";
    return BulkExitStatus(result);
}

int RunCopyChecked(CliContext& context, Args& args)
{
    return CopyOrMoveChecked(context, args, FileAction::Copy);
}

int RunMoveChecked(CliContext& context, Args& args)
{
    return CopyOrMoveChecked(context, args, FileAction::Move);
}

} // namespace fotorake
