#pragma once

#include "engine/link_base.h"
#include "engine/run_counters.h"
#include "engine/run_monitor.h"
#include "ui/run/gui_run_observer.h"

// The run objects of the program's whole life: the link store with its counters, the observer that
// carries the run's reports to the GUI thread, and the monitor that launches, samples and closes runs.
struct GuiRun
{
    GuiRun(QObject& gui, GuiRunObserver::PictureHandler enterPicture, Prompter& prompter)
        : links(counters), observer(gui, std::move(enterPicture)), monitor(links, counters, observer, prompter)
    {
    }

    RunCounters counters;
    CLinkBase links;
    GuiRunObserver observer;
    CRunMonitor monitor;
};
