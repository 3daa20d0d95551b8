#include "ui/pictures/bulk_commands.h"

#include <QCoreApplication>

#include "library/bulk_operations.h"
#include "model/project_session.h"
#include "ui/dialogs/dialog_progress.h"
#include "ui/main/frame_library_context.h"
#include "ui/main/frame_services.h"

bool RunBulkCommand(BulkCommand command, std::int32_t taskId, FrameServices& services, QWidget* parent)
{
    if (services.pictures == nullptr)
        return false;
    ProgressDialog dialog(ProgressDialog::Running({}), parent);
    RunningDialogProgress progress(dialog);
    LibraryContext context = FrameLibraryContext(services, progress);
    const FolderChooser chooseFolder = [&](const std::filesystem::path& start) -> std::optional<std::filesystem::path>
    {
        const auto chosen = services.seams.chooseFolder(
            parent, QCoreApplication::translate("BulkCommands", "Choose a folder"), QString::fromStdString(start));
        if (!chosen)
            return std::nullopt;
        return std::filesystem::path(chosen->toStdString());
    };
    BulkResult result;
    switch (command)
    {
    case kInvertChecked:
        result = InvertChecked(context, taskId);
        break;
    case kCheckAll:
        result = CheckAll(context, taskId);
        break;
    case kCheckNone:
        result = UncheckAll(context, taskId);
        break;
    case kMoveChecked:
        result = MoveChecked(context, taskId, chooseFolder);
        break;
    case kDeleteChecked:
        result = DeleteChecked(context, taskId);
        break;
    case kCopyChecked:
        result = CopyChecked(context, taskId, chooseFolder);
        break;
    }
    dialog.hide();
    return command != kCopyChecked && result.count + result.unchecked > 0;
}
