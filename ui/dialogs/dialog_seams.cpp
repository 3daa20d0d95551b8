/*
 * Supplies the file and folder pickers as QFileDialog calls, plus a link opener that goes through
 * the desktop. Each picker turns the dialog's empty answer into nullopt. The save picker first
 * adds ".FRP" when the filter offers it and the typed name has no suffix.
 */
#include "ui/dialogs/dialog_seams.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>

#include "platform/prompter.h"

namespace fotorake
{

namespace
{
std::optional<QString> Chosen(const QString& path)
{
    // QFileDialog answers an empty string for Cancel.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// The dialog adds the default suffix when the user typed a name without one.
QString WithSuffix(QString path, const QString& filter)
{
    // E.g. "trip" with the filter "Projects (*.FRP)" becomes "trip.FRP"; "trip.old", an empty
    // answer, or a filter without "*.FRP" come back unchanged.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty() || !filter.contains(QStringLiteral("*.FRP")))
        return path;
    return path + QStringLiteral(".FRP");
}
} // namespace

DialogSeams DialogSeams::Real()
{
    DialogSeams seams;
    seams.chooseOpenFile = [](QWidget* parent, const QString& caption, const QString& start, const QString& filter)
    { return Chosen(QFileDialog::getOpenFileName(parent, caption, start, filter)); };
    seams.chooseSaveFile = [](QWidget* parent, const QString& caption, const QString& proposal, const QString& filter)
    { return Chosen(WithSuffix(QFileDialog::getSaveFileName(parent, caption, proposal, filter), filter)); };
    seams.chooseFolder = [](QWidget* parent, const QString& caption, const QString& start)
    { return Chosen(QFileDialog::getExistingDirectory(parent, caption, start)); };
    return seams;
}

UrlOpener RealUrlOpener(Prompter& prompter)
{
    // The prompter is captured by reference, so it must outlive the returned opener.
    return [&prompter](const QUrl& url)
    {
        if (QDesktopServices::openUrl(url))
            return;
        // A local file is named by its path, anything else by its address.
        const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
        prompter.ShowMessage(QCoreApplication::translate("UrlOpener", "Could not open %1: no program on this desktop "
                                                                      "opens it. Is xdg-open installed?")
                                 .arg(shown)
                                 .toStdString());
    };
}

} // namespace fotorake
