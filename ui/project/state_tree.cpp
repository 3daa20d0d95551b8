/*
 * Keeps each task's state image in the item's data and a map from task key to item, so the bulk
 * changes (enable all, disable all, mark running, clear running) reach every keyed item without
 * walking the tree. Task images change only through SetImage, which repaints and emits
 * stateChanged with the old and new image; ShowImage only paints. A left click on the icon or
 * Space toggles an enabled or disabled task. A palette or style change picks the image set again
 * and repaints every item from its stored image.
 */
#include "ui/project/state_tree.h"

#include <QKeyEvent>

#include "ui/app/resources.h"

namespace fotorake
{

namespace
{
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kKeyRole = Qt::UserRole + 2;

// The drawn images: light set 27262, dark set 27263, four images each, and the folder 277.
QIcon StateIcon(int image, bool dark)
{
    if (image == StateTree::kFolder)
        return ResourceIcon(277);
    // Worked example: image 1 in the light set asks for resource 272621, in the dark set 272631.
    return ResourceIcon((dark ? 27263 : 27262) * 10 + image);
}
} // namespace

StateTree::StateTree(QWidget* parent) : LabelTree(parent)
{
    setObjectName(QStringLiteral("c101"));
    setAccessibleName(tr("Tasks"));
    ChooseImageSet();
}

int StateTree::ImageOf(const QTreeWidgetItem* item)
{
    // A null item reads as -1, so SetImage and Toggle treat it as neither a task state nor the
    // folder.
    return item == nullptr ? -1 : item->data(0, kImageRole).toInt();
}

void StateTree::ShowImage(QTreeWidgetItem* item, int image)
{
    item->setData(0, kImageRole, image);
    item->setIcon(0, StateIcon(image, dark_));
}

QTreeWidgetItem* StateTree::InsertRoot(const QString& text, int image)
{
    auto* item = new QTreeWidgetItem(this, QStringList{text});
    // The root gets no key, so it never enters the map and the bulk changes never touch it.
    SetItemId(item, 0);
    ShowImage(item, image);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    item->setExpanded(true);
    return item;
}

QTreeWidgetItem* StateTree::InsertStateItem(quint32 key, const QString& text, QTreeWidgetItem* parent, int image)
{
    // Key 0 is refused because a keyless item, such as the root, reads its key as 0; callers must
    // check for a null result on a duplicate key.
    if (key == 0 || stateItems_.contains(key))
        return nullptr;
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    item->setData(0, kKeyRole, key);
    SetItemId(item, 0);
    ShowImage(item, image);
    stateItems_[key] = item;
    return item;
}

void StateTree::SetImage(QTreeWidgetItem* item, int image)
{
    const int old = ImageOf(item);
    // Folder images (4 and above) never change, and an unchanged image emits nothing.
    if (item == nullptr || old == image || old >= kFolder)
        return;
    ShowImage(item, image);
    emit stateChanged(ItemId(item), old, image);
}

void StateTree::Toggle(QTreeWidgetItem* item)
{
    // Any task image other than enabled, including running or unused, becomes enabled.
    if (ImageOf(item) < kFolder)
        SetImage(item, ImageOf(item) == kEnabled ? kDisabled : kEnabled);
}

void StateTree::SetAllStates(int image)
{
    for (const auto& [key, item] : stateItems_)
    {
        if (ImageOf(item) != kRunning)
            SetImage(item, image);
    }
}

void StateTree::MarkRunning()
{
    for (const auto& [key, item] : stateItems_)
    {
        if (ImageOf(item) == kEnabled)
            SetImage(item, kRunning);
    }
}

void StateTree::ClearRunning()
{
    for (const auto& [key, item] : stateItems_)
    {
        if (ImageOf(item) == kRunning)
            SetImage(item, kEnabled);
    }
}

void StateTree::DeleteItem(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    // A keyless item reads as key 0, which is never in the map, so the erase does nothing for it.
    stateItems_.erase(item->data(0, kKeyRole).toUInt());
    delete item;
}

void StateTree::ClearTree()
{
    // The map is emptied first so it holds no pointers to the items clear() deletes.
    stateItems_.clear();
    clear();
}

bool StateTree::OnIcon(const QTreeWidgetItem* item, const QPoint& pos) const
{
    const QRect rect = visualItemRect(item);
    // Example: with the item's left edge at 20 and a 16-pixel icon, x from 20 to 39 counts as the
    // icon.
    return pos.x() >= rect.left() && pos.x() < rect.left() + iconSize().width() + 4;
}

void StateTree::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    // Running and unused tasks and the folder fall through to the normal press handling.
    if (event->button() == Qt::LeftButton && item != nullptr && ImageOf(item) <= kDisabled &&
        OnIcon(item, event->pos()))
    {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        // The item becomes current before it toggles, and returning skips the base handler, so the
        // click does not also start the tree's own press handling.
        setCurrentItem(item);
        Toggle(item);
        return;
    }
    LabelTree::mousePressEvent(event);
}

void StateTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space)
    {
        if (QTreeWidgetItem* item = currentItem(); ImageOf(item) == kEnabled || ImageOf(item) == kDisabled)
            Toggle(item);
        return;
    }
    LabelTree::keyPressEvent(event);
}

void StateTree::changeEvent(QEvent* event)
{
    LabelTree::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        ChooseImageSet();
}

void StateTree::ChooseImageSet()
{
    const QColor base = palette().color(QPalette::Base);
    // Example: a base of (30, 30, 30) sums to 90 and gets the dark set; white sums to 765 and gets
    // the light set.
    const bool dark = base.red() + base.green() + base.blue() < 300;
    // An empty tree always passes, so the constructor's call sets dark_ even when it matches the
    // default.
    if (dark == dark_ && topLevelItemCount() > 0)
        return;
    dark_ = dark;
    for (QTreeWidgetItemIterator it(this); *it != nullptr; ++it)
        ShowImage(*it, ImageOf(*it));
}

} // namespace fotorake
