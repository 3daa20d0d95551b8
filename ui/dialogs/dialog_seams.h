#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

class QWidget;

namespace fotorake
{

class Prompter;

// The file and folder choices the windows ask for, so that tests can answer them without a dialog.
struct DialogSeams
{
    // (parent, caption, start folder or file, filter) → the chosen file; nullopt for Cancel.
    std::function<std::optional<QString>(QWidget*, const QString&, const QString&, const QString&)> chooseOpenFile;
    // (parent, caption, proposed file, filter) → the chosen file, overwriting already agreed to.
    std::function<std::optional<QString>(QWidget*, const QString&, const QString&, const QString&)> chooseSaveFile;
    // (parent, caption, start folder) → the chosen folder.
    std::function<std::optional<QString>(QWidget*, const QString&, const QString&)> chooseFolder;

    // The ones of the running program: QFileDialog.
    [[nodiscard]] static DialogSeams Real();
};

// Opens links and files outside the program, in the user's browser or the program the desktop chooses.
using UrlOpener = std::function<void(const QUrl&)>;
// The desktop's opener (xdg-open); when nothing could be started for the address, `prompter` says so.
[[nodiscard]] UrlOpener RealUrlOpener(Prompter& prompter);

} // namespace fotorake
