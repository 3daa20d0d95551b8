#pragma once

#include "ui/app/process_runner.h"
#include "ui/dialogs/dialog_seams.h"

namespace fotorake
{

class PictureLibrary;
class SystemOptions;
class ProjectSession;
class Prompter;
class SettingsStore;

// What the windows share: the open project's session, the settings, the prompter, the system options,
// the picture database, and the seams around file dialogs, the browser and other programs.
struct FrameServices
{
    ProjectSession& session;
    SettingsStore& settings;
    Prompter& prompter;
    SystemOptions& options;
    PictureLibrary* pictures; // none when the program runs without a picture database
    DialogSeams seams;
    UrlOpener openUrl;
    ProcessRunner processes = ProcessRunner::Real();
    // Shows a page of the help in the program's own help window; the main window provides it.
    UrlOpener showHelp{};
};

} // namespace fotorake
