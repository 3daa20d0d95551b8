#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

class QWidget;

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

// Opens links, the help pages and the report in the user's browser.
using UrlOpener = std::function<void(const QUrl&)>;
[[nodiscard]] UrlOpener RealUrlOpener();
