/*
 * Hosts settings pages: a tree of captions on the left, and on the right a caption bar over a
 * stacked area that shows one page at a time. Pages are added with AddPage before the first show,
 * and the first showEvent expands the tree and opens page 0. Choosing a tree item or calling
 * ShowPage switches the page, updates the caption, focuses the first tabbable field and marks the
 * page as shown. OK runs Exchange only on shown pages and stays open on the first failure.
 */
#include "ui/dialogs/settings_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/prompter.h"
#include "ui/dialogs/settings_page.h"
#include "ui/project/caption_bar.h"

namespace fotorake
{

SettingsDialog::SettingsDialog(Prompter& prompter, UrlOpener openUrl, QUrl helpPage, QWidget* parent)
    : QDialog(parent), prompter_(prompter)
{
    setObjectName(QStringLiteral("d320"));
    setWindowTitle(tr("Options"));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("c1099"));
    tree_->setAccessibleName(tr("Pages"));
    tree_->setHeaderHidden(true);
    tree_->setMaximumWidth(180);
    caption_ = new CaptionBar(this);
    caption_->setObjectName(QStringLiteral("c1101"));
    QFont captionFont(QStringLiteral("serif"));
    captionFont.setPixelSize(14);
    captionFont.setBold(true);
    caption_->setFont(captionFont);
    area_ = new QStackedWidget(this);
    area_->setObjectName(QStringLiteral("c1100"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("c1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("c2"));
    QPushButton* help = buttons->addButton(tr("Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("c1150"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [openUrl, helpPage] { openUrl(helpPage); });
    // Shows the page whose tree item became current. A direct ShowPage call emits this signal
    // through setCurrentItem and so reaches ShowPage once more for the same index. That inner
    // call's setCurrentItem names the item that is already current, so no further signal is
    // emitted.
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current)
            {
                for (std::size_t index = 0; index < pages_.size(); ++index)
                {
                    if (pages_[index].item == current)
                        ShowPage(static_cast<int>(index));
                }
            });

    auto* right = new QVBoxLayout;
    right->addWidget(caption_);
    right->addWidget(area_, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(tree_);
    body->addLayout(right, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(line);
    layout->addWidget(buttons);
}

// The parent is the last existing page whose caption matches parentCaption, ignoring case. An
// empty or unmatched parentCaption makes a top-level item. The page is reparented under the
// stacked area and starts as not shown.
bool SettingsDialog::AddPage(SettingsPage* page, const QString& caption, const QString& parentCaption)
{
    if (started_)
        return false;
    QTreeWidgetItem* parentItem = nullptr;
    for (const Page& existing : pages_)
    {
        if (!parentCaption.isEmpty() && existing.caption.compare(parentCaption, Qt::CaseInsensitive) == 0)
            parentItem = existing.item;
    }
    auto* item = parentItem != nullptr ? new QTreeWidgetItem(parentItem, QStringList{caption})
                                       : new QTreeWidgetItem(tree_, QStringList{caption});
    page->setParent(area_);
    page->setAccessibleName(caption);
    area_->addWidget(page);
    pages_.push_back({page, caption, item, false});
    return true;
}

void SettingsDialog::SetTitle(const QString& title)
{
    setWindowTitle(title);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    // Runs once; later shows keep the current page and the tree's state.
    if (!started_)
    {
        started_ = true;
        tree_->expandAll();
        if (!pages_.empty())
            ShowPage(0);
    }
    QDialog::showEvent(event);
}

void SettingsDialog::ShowPage(int index)
{
    // at() throws std::out_of_range for an index outside the added pages.
    Page& entry = pages_.at(static_cast<std::size_t>(index));
    entry.shown = true;
    area_->setCurrentWidget(entry.page);
    tree_->setCurrentItem(entry.item);
    caption_->SetText(entry.caption);
    // The first field of the page that takes the keyboard.
    for (QWidget* next = entry.page->nextInFocusChain(); next != entry.page; next = next->nextInFocusChain())
    {
        // Walks the focus chain from the widget after the page until it comes back round to the
        // page, and takes the first enabled descendant that accepts Tab focus. A page with none
        // leaves focus where it was.
        if (entry.page->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled())
        {
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

void SettingsDialog::accept()
{
    for (const Page& entry : pages_)
    {
        // Pages never shown are skipped, so their variables keep what the caller set.
        if (!entry.shown)
            continue;
        if (const auto failure = entry.page->Exchange(); failure)
        {
            // The range-for yields references into pages_, so the distance from data() is the
            // page's index; the third page gives 2.
            ShowPage(static_cast<int>(&entry - pages_.data()));
            prompter_.ShowMessage(failure->message.toStdString());
            failure->field->setFocus();
            if (auto* line = qobject_cast<QLineEdit*>(failure->field); line != nullptr)
                line->selectAll();
            return;
        }
    }
    QDialog::accept();
}

} // namespace fotorake
