#pragma once

#include <QString>
#include <QUrl>
#include <QVector>
#include <QWidget>

#include "ui/dialogs/dialog_seams.h"

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;

namespace fotorake
{

// The program's own help window: the pages of the help folder in a text browser, their contents beside
// it, back and forward, and a search over the words of every page. Links within the help stay here;
// any other link goes to the opener, so help works on a desktop without a browser.
class HelpWindow final : public QWidget
{
    Q_OBJECT
public:
    // `folder` holds the pages; `openOutside` takes links that lead out of the help.
    HelpWindow(QString folder, UrlOpener openOutside, QWidget* parent = nullptr);

    // Shows a page of the help folder (a file URL, or a name relative to the folder), at its anchor.
    void ShowPage(const QUrl& page);
    // Shows the search field, ready for words.
    void ShowSearch();
    [[nodiscard]] QTextBrowser* Browser() const { return browser_; }

private:
    struct Page
    {
        QString file;  // name within the folder
        QString title; // from the page's <title>
        QString text;  // its words, lower case, for the search
    };

    void ReadPages();
    // The pages whose text holds every word, as file names in contents order.
    [[nodiscard]] QStringList PagesWith(const QString& words) const;
    void FollowLink(const QUrl& link);
    // Shows the window in front, able to take input even while a modal dialog is open.
    void Present();
    void ShowResults();
    void MarkContentsEntry(const QUrl& page);

    QString folder_;
    UrlOpener openOutside_;
    QVector<Page> pages_;
    QTextBrowser* browser_;
    QTreeWidget* contents_;
    QLineEdit* search_;
    QListWidget* results_;
    QToolButton* back_;
    QToolButton* forward_;
};

} // namespace fotorake
