#pragma once

#include <QStyledItemDelegate>

namespace fotorake
{

// Draws a thumbnail cell: the framed thumbnail (or the type badge until it is loaded) on a cell coloured
// by selection and check, the check square under it and the picture's name beside the square.
class PictureIconDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PictureIconDelegate(QObject* parent = nullptr);

    // THUMBWIDTH × THUMBHEIGHT.
    void SetCellImage(QSize size) { cellImage_ = size; }
    [[nodiscard]] QSize CellImage() const { return cellImage_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QSize cellImage_{100, 90};
};

} // namespace fotorake
