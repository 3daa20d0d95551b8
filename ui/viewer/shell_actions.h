#pragma once

#include <QString>

#include "ui/app/process_runner.h"
#include "ui/dialogs/dialog_seams.h"

namespace fotorake
{

// "Shell open": the picture goes to the desktop's default application for its type.
void ShellOpen(const QString& picturePath, const UrlOpener& openUrl);

// "Shell edit": the external viewer's command line (program and arguments, words with spaces in double
// quotes; never run by a shell) gets the picture's path as one more argument. Without a viewer, or when it does not
// start, the picture is opened instead.
void ShellEdit(const QString& picturePath, const QString& externalViewer, const ProcessRunner& processes,
               const UrlOpener& openUrl);

} // namespace fotorake
