/*
 * A delayed tooltip label. PointerOver restarts an 800 ms single-shot timer whenever the pointer
 * reaches a new row. When the timer fires, ShowTip fills the label from the item's tooltip text
 * and places it beside the pointer. Leaving the items, or calling HideTip, stops the timer and
 * hides the label.
 */
#include "ui/pictures/item_tip.h"

namespace fotorake
{

namespace
{
constexpr int kDelayMs = 800;
constexpr int kMaxWidth = 200;
constexpr int kMargin = 8;
} // namespace

ItemTip::ItemTip(QWidget* parent) : QLabel(parent, Qt::ToolTip)
{
    setObjectName(QStringLiteral("ItemTip"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMargin(kMargin);
    setMaximumWidth(kMaxWidth);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    delay_.setSingleShot(true);
    delay_.setInterval(kDelayMs);
    connect(&delay_, &QTimer::timeout, this, &ItemTip::ShowTip);
}

void ItemTip::PointerOver(const QModelIndex& index, const QPoint& globalPos)
{
    at_ = globalPos;
    if (!index.isValid())
    {
        item_ = QPersistentModelIndex();
        HideTip();
        return;
    }
    // Moving within the same row keeps the pending timer or the shown tip. Only rows are compared,
    // so another column of that row counts as the same item.
    if (index.row() == item_.row() && item_.isValid())
        return;
    item_ = index;
    hide();
    delay_.start();
}

void ItemTip::HideTip()
{
    delay_.stop();
    hide();
}

void ItemTip::ShowTip()
{
    // The persistent index turns invalid if its row went away while the timer ran.
    if (!item_.isValid())
        return;
    setText(item_.data(Qt::ToolTipRole).toString());
    adjustSize();
    move(at_ + QPoint(12, 16));
    show();
}

} // namespace fotorake
