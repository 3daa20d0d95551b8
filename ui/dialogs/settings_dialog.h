#pragma once

#include <vector>

#include <QDialog>

#include "ui/dialogs/dialog_seams.h"

class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace fotorake
{

class CaptionBar;
class Prompter;
class SettingsPage;

// The page host: a tree of page captions, the selected page under a caption bar, OK, Cancel and Help.
// OK checks only the pages that were shown (the others keep what the caller filled in); Escape is
// ignored, so only Cancel discards.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    SettingsDialog(Prompter& prompter, UrlOpener openUrl, QUrl helpPage, QWidget* parent = nullptr);

    // Refused (false) once the dialog has been shown.
    bool AddPage(SettingsPage* page, const QString& caption, const QString& parentCaption = {});
    void SetTitle(const QString& title);
    void ShowPage(int index);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Page
    {
        SettingsPage* page;
        QString caption;
        QTreeWidgetItem* item;
        bool shown;
    };

    Prompter& prompter_;
    std::vector<Page> pages_;
    QTreeWidget* tree_;
    QStackedWidget* area_;
    CaptionBar* caption_;
    bool started_ = false;
};

} // namespace fotorake
