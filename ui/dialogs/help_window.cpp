/*
 * Builds a help viewer over a folder of HTML pages. The constructor wires up a text browser, a
 * contents tree, a search field with its result list, and Back and Forward buttons. ReadPages then
 * loads every page once, keeping its title and its lower-case plain text, and fills the contents.
 * Contents entries, search results and in-help links all end in ShowPage, which resolves the name
 * against the folder, loads the page and brings the window forward through Present. Links that
 * leave the folder go to the UrlOpener instead.
 */
#include "ui/dialogs/help_window.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fotorake
{

namespace
{
// The item data role under which contents entries and search results store the page's file name.
constexpr int kFileRole = Qt::UserRole + 1;
// The contents start with the front page; the rest follow in the order of their titles.
constexpr const char* kFrontPage = "index.htm";
// This page is left out of the contents, and links to it open the search field instead.
constexpr const char* kSearchPage = "search.htm";

// E.g. "<TITLE> Taking pictures </title>" gives "Taking pictures"; a missing or blank title gives
// the fallback, the file name. Only the first title tag counts.
QString TitleOf(const QString& html, const QString& fallback)
{
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = title.match(html);
    const QString found = match.hasMatch() ? match.captured(1).trimmed() : QString();
    return found.isEmpty() ? fallback : found;
}

// The accessible name drops the mnemonic ("&Back" becomes "Back"), and the tooltip adds the key in
// the platform's own text, e.g. "Back (Alt+Left)".
QToolButton* Button(const QString& text, const QString& name, const QKeySequence& key, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    button->setShortcut(key);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(button->accessibleName(), key.toString(QKeySequence::NativeText)));
    return button;
}
} // namespace

HelpWindow::HelpWindow(QString folder, UrlOpener openOutside, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(std::move(folder)), openOutside_(std::move(openOutside)),
      browser_(new QTextBrowser(this)), contents_(new QTreeWidget(this)), search_(new QLineEdit(this)),
      results_(new QListWidget(this)),
      back_(Button(tr("&Back"), QStringLiteral("HelpBack"), QKeySequence(Qt::ALT | Qt::Key_Left), this)),
      forward_(Button(tr("&Forward"), QStringLiteral("HelpForward"), QKeySequence(Qt::ALT | Qt::Key_Right), this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Fotorake Help"));
    setAccessibleName(windowTitle());
    resize(900, 640);

    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setAccessibleName(tr("Help page"));
    browser_->setSearchPaths({folder_});
    // Links are followed here so that those leaving the help can go to the opener instead.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
    // This fires on every source change, Back and Forward included, so the contents selection
    // follows the history too.
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::MarkContentsEntry);

    // Both buttons start disabled, then follow the browser's history, enabled only while there is
    // a page to go to.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);

    contents_->setObjectName(QStringLiteral("HelpContents"));
    contents_->setAccessibleName(tr("Contents"));
    contents_->setHeaderHidden(true);
    contents_->setRootIsDecorated(false);
    // Activation means Enter, or a single or double click depending on the platform; plain clicks
    // are connected as well.
    connect(contents_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ShowPage(QUrl(item->data(0, kFileRole).toString())); });
    connect(contents_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ShowPage(QUrl(item->data(0, kFileRole).toString())); });

    auto* searchLabel = new QLabel(tr("&Search:"), this);
    searchLabel->setBuddy(search_);
    search_->setObjectName(QStringLiteral("HelpSearch"));
    search_->setAccessibleName(tr("Search"));
    search_->setPlaceholderText(tr("Words to find"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &HelpWindow::ShowResults);
    results_->setObjectName(QStringLiteral("HelpResults"));
    results_->setAccessibleName(tr("Pages found"));
    const auto openResult = [this](QListWidgetItem* item)
    {
        ShowPage(QUrl(item->data(kFileRole).toString()));
        // The first of the words is shown where it stands on the page.
        const QStringList words = search_->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            browser_->find(words.first());
    };
    connect(results_, &QListWidget::itemActivated, this, openResult);
    connect(results_, &QListWidget::itemClicked, this, openResult);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* contentsLabel = new QLabel(tr("&Contents"), side);
    contentsLabel->setBuddy(contents_);
    sideLayout->addWidget(contentsLabel);
    // The contents get twice the extra height that the result list gets.
    sideLayout->addWidget(contents_, 2);
    sideLayout->addWidget(searchLabel);
    sideLayout->addWidget(search_);
    sideLayout->addWidget(results_, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 680});

    auto* bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // This runs last, once contents_ exists. Pages are read only here, so files added to the
    // folder later do not appear.
    ReadPages();
}

void HelpWindow::ReadPages()
{
    // Only files directly in the folder that end in .htm or .html are read, and one that cannot be
    // opened is skipped without notice. The plain text comes from QTextDocument, so tags are
    // stripped and the search matches only visible words.
    const QStringList files = QDir(folder_).entryList({QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files);
    for (const QString& file : files)
    {
        // The search page needs a browser's scripts; the window's own search field stands in for it.
        if (file == QLatin1String(kSearchPage))
            continue;
        QFile page(folder_ + QLatin1Char('/') + file);
        if (!page.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(page.readAll());
        QTextDocument document;
        document.setHtml(html);
        pages_.push_back({file, TitleOf(html, file), document.toPlainText().toLower()});
    }
    // The sort is stable, so pages with equal titles keep the directory's order.
    std::stable_sort(pages_.begin(), pages_.end(),
                     [](const Page& a, const Page& b)
                     {
                         const bool aFront = a.file == QLatin1String(kFrontPage);
                         const bool bFront = b.file == QLatin1String(kFrontPage);
                         if (aFront != bFront)
                             return aFront;
                         return a.title.localeAwareCompare(b.title) < 0;
                     });
    for (const Page& page : pages_)
    {
        auto* item = new QTreeWidgetItem(contents_, {page.title});
        item->setData(0, kFileRole, page.file);
    }
}

void HelpWindow::ShowPage(const QUrl& page)
{
    // E.g. "export.htm#layout" resolves against "<folder>/" to that folder's export.htm at anchor
    // "layout". The trailing slash keeps the folder's last name from being replaced.
    QUrl target = page;
    if (target.isRelative())
        target = QUrl::fromLocalFile(folder_ + QLatin1Char('/')).resolved(page);
    browser_->setSource(target);
    if (!target.fragment().isEmpty())
        browser_->scrollToAnchor(target.fragment());
    Present();
}

void HelpWindow::Present()
{
    // Over a modal dialog the help would take no input: it becomes modal itself until it closes.
    QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted = modal != nullptr && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    // Qt applies a new modality only when the window is shown again, so it is hidden first. E.g.
    // opened from a modal dialog it becomes application modal; opened later with no modal dialog
    // up, it is non-modal again.
    if (windowModality() != wanted)
    {
        hide();
        setWindowModality(wanted);
    }
    // raise and activateWindow bring an already open help window to the front.
    show();
    raise();
    activateWindow();
}

void HelpWindow::ShowSearch()
{
    // With no page loaded yet, the front page is shown, so the browser is not blank beside the
    // search.
    if (browser_->source().isEmpty())
        ShowPage(QUrl(QString::fromLatin1(kFrontPage)));
    Present();
    search_->setFocus(Qt::OtherFocusReason);
    search_->selectAll();
}

void HelpWindow::FollowLink(const QUrl& link)
{
    // Relative links resolve against the page shown, e.g. "tips.htm" from "<folder>/index.htm"
    // gives "<folder>/tips.htm".
    const QUrl target = browser_->source().resolved(link);
    // Only local files directly in the help folder count as help; web addresses and files in
    // subfolders or elsewhere go to the opener.
    const bool inHelp =
        target.isLocalFile() && QFileInfo(target.toLocalFile()).absolutePath() == QFileInfo(folder_).absoluteFilePath();
    if (!inHelp)
    {
        openOutside_(target);
        return;
    }
    if (QFileInfo(target.toLocalFile()).fileName() == QLatin1String(kSearchPage))
    {
        ShowSearch();
        return;
    }
    ShowPage(target);
}

QStringList HelpWindow::PagesWith(const QString& words) const
{
    // Both the words and the page text are lower case, so matching ignores case. A word also
    // matches inside a longer one, e.g. "port" finds pages with "export". Empty or all-space input
    // finds nothing.
    const QStringList wanted = words.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList found;
    if (wanted.isEmpty())
        return found;
    for (const Page& page : pages_)
    {
        const bool all = std::all_of(wanted.begin(), wanted.end(),
                                     [&page](const QString& word) { return page.text.contains(word); });
        if (all)
            found.push_back(page.file);
    }
    return found;
}

void HelpWindow::ShowResults()
{
    results_->clear();
    for (const QString& file : PagesWith(search_->text()))
    {
        // PagesWith returns only files taken from pages_, so this always finds an entry.
        const auto page = std::find_if(pages_.begin(), pages_.end(), [&file](const Page& p) { return p.file == file; });
        auto* item = new QListWidgetItem(page->title, results_);
        item->setData(kFileRole, file);
    }
}

void HelpWindow::MarkContentsEntry(const QUrl& page)
{
    // The file name alone picks the entry and the anchor plays no part. A page with no entry, such
    // as the search page, leaves the selection as it was.
    const QString file = QFileInfo(page.toLocalFile()).fileName();
    for (int row = 0; row < contents_->topLevelItemCount(); ++row)
    {
        QTreeWidgetItem* item = contents_->topLevelItem(row);
        if (item->data(0, kFileRole).toString() == file)
        {
            contents_->setCurrentItem(item);
            return;
        }
    }
}

} // namespace fotorake
