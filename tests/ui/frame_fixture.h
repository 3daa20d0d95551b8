#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "model/picture_library.h"
#include "model/project_session.h"
#include "model/system_options.h"
#include "platform/settings_store.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"
#include "ui/main/frame_services.h"

class QWidget;

namespace fotorake
{

class MainWindow;

// The main window over a session in a temporary folder: settings, profile file and projects live there,
// questions go to a scripted prompter, file dialogs answer from queues and opened links are recorded.
struct FrameFixture
{
    // Picture database writes go through the faults when given.
    explicit FrameFixture(WriteFaults* pictureFaults = nullptr);
    ~FrameFixture();

    // Makes the frame and opens the start-up project (the remembered one when none is given).
    MainWindow& Start(const QString& commandLineProject = {});
    // A saved project with these tasks (a name starting with "-" makes a disabled task).
    std::filesystem::path MakeProject(const char* fileName, const QStringList& tasks);

    TempDir dir;
    IniSettingsStore settings;
    ScriptedPrompter prompter;
    SystemOptions options;
    PictureLibrary pictures;
    ProjectSession session;
    // File and folder dialog answers in turn; an empty text or an empty queue is Cancel.
    QStringList openFiles;
    QStringList saveFiles;
    QStringList saveProposals;
    QStringList folders;
    QStringList folderStarts;
    std::vector<QUrl> openedUrls;
    FrameServices services;
    std::unique_ptr<MainWindow> frame;
};

// Runs the action on the next modal dialog once it is shown (the caller then opens it with exec).
void WhenModal(std::function<void(QWidget*)> action);

} // namespace fotorake
