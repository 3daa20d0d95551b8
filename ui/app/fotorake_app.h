#pragma once

#include <memory>
#include <thread>

#include <QStringList>

#include "model/picture_library.h"
#include "model/project_session.h"
#include "model/system_options.h"
#include "platform/settings_store.h"
#include "ui/app/gui_prompter.h"
#include "ui/main/frame_services.h"

namespace fotorake
{

class MainWindow;
class SingleInstance;

// The program: command line, settings, the single-instance socket, the one-time first-run mark, the
// script sandbox probe, and the main window over one project session.
class FotorakeApp
{
public:
    FotorakeApp();
    ~FotorakeApp();
    FotorakeApp(const FotorakeApp&) = delete;
    FotorakeApp& operator=(const FotorakeApp&) = delete;

    // Runs the program with the application's arguments; the exit status.
    int Run(const QStringList& arguments);

private:
    void ProbeScriptbox();

    IniSettingsStore settings_;
    GuiPrompter prompter_;
    SystemOptions options_;
    PictureLibrary pictures_;
    ProjectSession session_;
    FrameServices services_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<MainWindow> frame_;
    std::jthread probe_;
};

// "DEFAULT"/"FIRSTRUN": written 0 at the first start, without a message.
void MarkFirstRun(SettingsStore& settings);

} // namespace fotorake
