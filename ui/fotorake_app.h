#pragma once

#include <memory>
#include <thread>

#include <QStringList>

#include "model/picture_base.h"
#include "model/project_session.h"
#include "model/sys_options.h"
#include "platform/settings_store.h"
#include "ui/frame_services.h"
#include "ui/gui_prompter.h"

class CMainFrame;
class SingleInstance;

// The program: command line, settings, the single-instance socket, the one-time first-run mark, the
// script sandbox probe, and the main window over one project session.
class CFotorakeApp
{
public:
    CFotorakeApp();
    ~CFotorakeApp();
    CFotorakeApp(const CFotorakeApp&) = delete;
    CFotorakeApp& operator=(const CFotorakeApp&) = delete;

    // Runs the program with the application's arguments; the exit status.
    int Run(const QStringList& arguments);

private:
    void ProbeScriptbox();

    IniSettingsStore settings_;
    GuiPrompter prompter_;
    CSysOptions options_;
    CPictureBase pictures_;
    ProjectSession session_;
    FrameServices services_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<CMainFrame> frame_;
    std::jthread probe_;
};

// "DEFAULT"/"FIRSTRUN": written 0 at the first start, without a message.
void MarkFirstRun(SettingsStore& settings);
