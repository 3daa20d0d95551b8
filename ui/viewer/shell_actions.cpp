/*
 * Hands a picture to outside programs. ShellOpen passes the picture's file URL to the opener.
 * ShellEdit starts the configured viewer detached, with the path added as its last argument, and
 * opens the picture instead when the command is empty or fails to start.
 */
#include "ui/viewer/shell_actions.h"

#include <QProcess>
#include <QUrl>

namespace fotorake
{

void ShellOpen(const QString& picturePath, const UrlOpener& openUrl)
{
    if (!picturePath.isEmpty())
        openUrl(QUrl::fromLocalFile(picturePath));
}

void ShellEdit(const QString& picturePath, const QString& externalViewer, const ProcessRunner& processes,
               const UrlOpener& openUrl)
{
    if (picturePath.isEmpty())
        return;
    QStringList arguments = QProcess::splitCommand(externalViewer);
    if (!arguments.isEmpty())
    {
        const QString program = arguments.takeFirst();
        arguments.append(picturePath);
        if (processes.startDetached(program, arguments))
            return;
    }
    ShellOpen(picturePath, openUrl);
}

} // namespace fotorake
