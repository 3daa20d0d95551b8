#pragma once

#include "engine/run_objects.h"
#include "ui/run/gui_run_observer.h"

// The run objects of the program's whole life: the observer that carries the run's reports to the GUI
// thread, and the link store, counters and monitor that both front ends build their runs from.
struct GuiRun
{
    GuiRun(QObject& gui, GuiRunObserver::PictureHandler showPicture, Prompter& prompter)
        : observer(gui, std::move(showPicture)), objects(observer, prompter)
    {
    }

    GuiRunObserver observer;
    RunObjects objects;
};
