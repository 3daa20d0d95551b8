/*
 * Runs a bulk check, move, copy or delete on a task's pictures in a worker thread while a progress
 * dialog stays on the GUI thread. The library context is built from the frame services and reports
 * into that dialog. Move and copy need a destination, so they get a folder chooser that hops back
 * onto the GUI thread, because Qt widgets can only be shown there. The return value tells the
 * caller whether the picture views must reload.
 */
#include "ui/pictures/bulk_commands.h"

#include <QCoreApplication>

#include "library/bulk_operations.h"
#include "ui/app/gui_thread_call.h"
#include "ui/app/run_off_gui_thread.h"
#include "ui/dialogs/dialog_progress.h"
#include "ui/main/background_library_context.h"
#include "ui/main/frame_services.h"

namespace fotorake
{

bool RunBulkCommand(BulkCommand command, std::int32_t taskId, FrameServices& services, QWidget* parent)
{
    // With no picture library there is nothing to act on, and false means no reload.
    if (services.pictures == nullptr)
        return false;
    ProgressDialog dialog(ProgressDialog::Running({}), parent);
    RunningDialogProgress progress(dialog);
    BackgroundLibraryContext library(services, progress);
    const FolderChooser chooseFolder = [&](const std::filesystem::path& start) -> std::optional<std::filesystem::path>
    {
        const auto chosen = CallOnGuiThread(
            [&]
            {
                return services.seams.chooseFolder(parent,
                                                   QCoreApplication::translate("BulkCommands", "Choose a folder"),
                                                   QString::fromStdString(start));
            });
        // An empty answer from the chooser reaches the operation as nullopt.
        if (!chosen)
            return std::nullopt;
        return std::filesystem::path(chosen->toStdString());
    };
    const auto result = RunOffGuiThread(
        [&]
        {
            LibraryContext& context = library.Context();
            switch (command)
            {
            case kInvertChecked:
                return InvertChecked(context, taskId);
            case kCheckAll:
                return CheckAll(context, taskId);
            case kCheckNone:
                return UncheckAll(context, taskId);
            case kMoveChecked:
                return MoveChecked(context, taskId, chooseFolder);
            case kDeleteChecked:
                return DeleteChecked(context, taskId);
            case kCopyChecked:
                return CopyChecked(context, taskId, chooseFolder);
            }
            return BulkResult{};
        });
    // Copy never asks for a reload. For the other commands, a result with count 0 and unchecked 3
    // still reloads, while count 0 and unchecked 0 does not.
    dialog.hide();
    // A job that ran out of memory may have changed records before it stopped: the views reload.
    return command != kCopyChecked && (!result || result->count + result->unchecked > 0);
}

} // namespace fotorake
