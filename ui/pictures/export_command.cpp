/*
 * Runs the picture export. The Export dialog collects the options, and the chosen folder is
 * written back to the settings as the next starting point. The export then runs off the GUI thread
 * under a progress dialog. Everything the worker needs from the project, the picture addresses and
 * the task names, is gathered first on the GUI thread into locals. The option callbacks capture
 * these locals by reference, which holds because they live until RunOffGuiThread returns. The
 * outcome is shown as a message, or an out-of-memory note when no result comes back.
 */
#include "ui/pictures/export_command.h"

#include <map>

#include <QCoreApplication>

#include "library/picture_export.h"
#include "model/picture_addresses.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "platform/text_field.h"
#include "ui/app/run_off_gui_thread.h"
#include "ui/dialogs/dialog_progress.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/main/frame_services.h"

namespace fotorake
{

namespace
{
// The folder of the last export, offered again: exporting into it again copies only what is new.
const std::string kExportSection = "EXPORT";
const std::string kExportFolderKey = "FOLDER";
} // namespace

void RunExportCommand(std::int32_t taskId, FrameServices& services, QWidget* parent)
{
    if (services.pictures == nullptr)
        return;
    // The empty third argument is the default used when no folder has been saved under the key.
    const QString start = QString::fromStdString(services.settings.GetString(kExportSection, kExportFolderKey, ""));
    ExportDialog choices(
        taskId, start,
        [&services](QWidget* owner, const QString& from) {
            return services.seams.chooseFolder(owner, QCoreApplication::translate("ExportCommand", "Export into"),
                                               from);
        },
        parent);
    if (choices.exec() != QDialog::Accepted)
        return;
    ExportOptions options = choices.Options();
    // The folder is stored before exporting, so it is remembered even when the export then fails
    // or is cancelled. A failed flush is ignored.
    services.settings.Set(kExportSection, kExportFolderKey, options.folder.string());
    (void)services.settings.Flush();

    const std::filesystem::path pictureFolder = services.session.PictureFolder();
    PictureAddresses addresses;
    addresses.Load(pictureFolder);
    options.pictureAddress = [&addresses](std::string_view savedName) { return addresses.AddressOf(savedName); };
    // Task names are read here, on the GUI thread that owns the project.
    std::map<std::int32_t, std::string> taskNames;
    for (const TaskRecord& task : services.session.Project().Records())
        taskNames[static_cast<std::int32_t>(task.id)] = FieldText(task.name);
    options.taskName = [&taskNames](std::int32_t id)
    {
        const auto found = taskNames.find(id);
        // A task id missing from the map yields an empty name.
        return found != taskNames.end() ? found->second : std::string();
    };

    ProgressDialog dialog(ProgressDialog::Running(QCoreApplication::translate("ExportCommand", "Exporting pictures")),
                          parent);
    RunningDialogProgress progress(dialog);
    PictureLibrary& pictures = *services.pictures;
    const auto result =
        RunOffGuiThread([&] { return ExportPictures(pictures.Pictures(), pictureFolder, options, progress); });
    dialog.hide();
    services.prompter.ShowMessage(
        result ? result->message
               : QCoreApplication::translate("ExportCommand", "Not enough memory to export.").toStdString());
}

} // namespace fotorake
