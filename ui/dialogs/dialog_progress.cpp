/*
 * Handles the calling thread's pending events once, so a dialog on that thread stays responsive
 * during long work.
 */
#include "ui/dialogs/dialog_progress.h"

#include <QCoreApplication>

void PumpProgressEvents()
{
    QCoreApplication::processEvents();
}
