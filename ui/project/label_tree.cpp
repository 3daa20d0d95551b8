/*
 * A tree widget base for record lists: each item keeps its record id in the user role, labels are
 * renamed in place through a delegate that can cap the editor's length for a single edit, and
 * three signals report edited labels, moves of the current item between two items, and context
 * menu requests. The cap set by BeginRename goes back to 0 when the editor commits or closes, so
 * later renames are unlimited.
 */
#include "ui/project/label_tree.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace fotorake
{

namespace
{
constexpr int kIdRole = Qt::UserRole;
}

// Limits the label editor to the length asked for by the next rename only.
class LabelTree::LabelDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // 0 means no limit; BeginRename sets it just before editItem asks for the editor.
    int maxLength = 0;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // qobject_cast leaves editors that are not line edits untouched.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && maxLength > 0)
            line->setMaxLength(maxLength);
        return editor;
    }
};

LabelTree::LabelTree(QWidget* parent) : QTreeWidget(parent), delegate_(new LabelDelegate(this))
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // Editing starts only from a click on an already selected item or the platform edit key, never
    // from a double click.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(delegate_);
    // Runs after the view's own commit has written the text into the item.
    connect(delegate_, &QAbstractItemDelegate::commitData, this,
            [this](QWidget*)
            {
                delegate_->maxLength = 0;
                if (QTreeWidgetItem* item = currentItem(); item != nullptr)
                    emit labelEdited(ItemId(item), item->text(0));
            });
    // Resetting on close as well covers an edit cancelled with Escape, which sends no commit.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this, [this](QWidget*) { delegate_->maxLength = 0; });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous)
            {
                // Both ends must exist: the first selection of a freshly filled tree, or losing
                // the current item, emits nothing.
                if (current != nullptr && previous != nullptr)
                    emit selectionMoved(ItemId(previous), ItemId(current));
            });
}

qint64 LabelTree::ItemId(const QTreeWidgetItem* item)
{
    // -1 marks no item; an item whose id was never set gives 0.
    return item == nullptr ? -1 : item->data(0, kIdRole).toLongLong();
}

void LabelTree::SetItemId(QTreeWidgetItem* item, qint64 id)
{
    item->setData(0, kIdRole, id);
    // Setting an id also makes the item renamable, since the edit triggers need the editable flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

void LabelTree::BeginRename(QTreeWidgetItem* item, int maxLength)
{
    if (item == nullptr)
        return;
    setCurrentItem(item);
    delegate_->maxLength = maxLength;
    editItem(item, 0);
}

void LabelTree::mousePressEvent(QMouseEvent* event)
{
    // The right button selects here so that the context menu acts on the item under the pointer.
    if (event->button() == Qt::RightButton)
    {
        if (QTreeWidgetItem* item = itemAt(event->pos()); item != nullptr)
        {
            // Focus is given here because the base press handling, which would take it, is
            // skipped.
            setFocus(Qt::MouseFocusReason);
            setCurrentItem(item);
        }
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void LabelTree::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard acts on the current item; only a mouse request picks the
    // item under the pointer, and the signal is emitted even over empty space.
    if (event->reason() == QContextMenuEvent::Mouse)
    {
        if (QTreeWidgetItem* item = itemAt(event->pos()); item != nullptr)
            setCurrentItem(item);
    }
    emit menuRequested(event->globalPos());
}

} // namespace fotorake
