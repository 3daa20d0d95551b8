#pragma once

#include <QLabel>
#include <QPersistentModelIndex>
#include <QTimer>

namespace fotorake
{

// The tooltip of the picture lists: the item's text as plain text (names, notes and referrers come from the
// web), at most 200 pixels wide with 8-pixel margins, shown 800 ms after the pointer comes to rest on an item
// and hidden when it leaves the items or a key is pressed.
class ItemTip final : public QLabel
{
    Q_OBJECT
public:
    explicit ItemTip(QWidget* parent = nullptr);

    // From the list's mouse moves: the item under the pointer, or an invalid index.
    void PointerOver(const QModelIndex& index, const QPoint& globalPos);
    void HideTip();

private:
    void ShowTip();

    QTimer delay_;
    QPersistentModelIndex item_;
    QPoint at_;
};

} // namespace fotorake
