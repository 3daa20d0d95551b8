#pragma once

#include <QStyledItemDelegate>

namespace fotorake
{

// Draws a detail row: the check column, the name with its link underlined in the lower half, the other
// columns single-line with an ellipsis, each cell closed by a 1-pixel line on its right.
class PictureDetailDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PictureDetailDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace fotorake
