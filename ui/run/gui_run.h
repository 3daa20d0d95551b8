#pragma once

#include "engine/run_objects.h"
#include "ui/app/gui_thread_prompter.h"
#include "ui/run/gui_run_observer.h"

namespace fotorake
{

// The run objects of the program's whole life: the observer that carries the run's reports to the GUI
// thread, and the link store, counters and monitor that both front ends build their runs from. The
// monitor's questions reach the user on the GUI thread, whichever thread launches or ends the run.
struct GuiRun
{
    GuiRun(QObject& gui, GuiRunObserver::PictureHandler showPicture, Prompter& prompter)
        : runPrompter(prompter), observer(gui, std::move(showPicture)), objects(observer, runPrompter)
    {
    }

    GuiThreadPrompter runPrompter;
    GuiRunObserver observer;
    RunObjects objects;
};

} // namespace fotorake
