/*
 * Paints one icon-view item. The item is a framed cell whose fill shows selection or the checked
 * state. Inside it sits the thumbnail, centred in its own frame, or a badge in the corner when
 * there is no thumbnail. Below the cell come the check box and the name. The layout comes from
 * IconCellAt and the size hint from IconGrid, both fed cellImage_, so the painted parts and the
 * grid use the same rectangles.
 */
#include "ui/pictures/picture_icon_delegate.h"

#include <QPainter>

#include "ui/pictures/picture_cells.h"
#include "ui/pictures/picture_page_model.h"

namespace fotorake
{

using namespace picture_cells;

PictureIconDelegate::PictureIconDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void PictureIconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const IconCell parts = IconCellAt(option.rect, cellImage_);
    const QPalette& palette = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool focused = option.widget != nullptr && option.widget->hasFocus();
    const bool checked = index.data(PicturePageModel::CheckedRole).toBool();
    // Selection wins over the checked state: a selected checked item shows the highlight colour,
    // not kCheckedCell.
    const QColor cellColour = selected  ? palette.color(QPalette::Highlight)
                              : checked ? kCheckedCell
                                        : palette.color(QPalette::Button);
    painter->save();
    painter->fillRect(parts.cell, cellColour);
    painter->setPen(kFramePen);
    // A dark frame with white lines along the inner top and left gives the cell a raised edge.
    painter->drawRect(parts.cell.adjusted(0, 0, -1, -1));
    painter->setPen(Qt::white);
    painter->drawLine(parts.cell.topLeft() + QPoint(1, 1), parts.cell.bottomLeft() + QPoint(1, -1));
    painter->drawLine(parts.cell.topLeft() + QPoint(1, 1), parts.cell.topRight() + QPoint(-1, 1));

    const QImage thumbnail = index.data(PicturePageModel::ThumbnailRole).value<QImage>();
    if (!thumbnail.isNull())
    {
        // For example, a 100×75 thumbnail in a 116×100 cell lands 8 pixels in and 12 down. A
        // thumbnail larger than the cell gets negative offsets and reaches past it.
        const QRect image(parts.cell.left() + (parts.cell.width() - thumbnail.width()) / 2,
                          parts.cell.top() + (parts.cell.height() - thumbnail.height()) / 2, thumbnail.width(),
                          thumbnail.height());
        painter->setPen(kFramePen);
        // Dark on the top and left, just outside the image, and white on the bottom and right: the
        // reverse of the cell's edge, so the image looks set in.
        painter->drawRect(image.adjusted(-1, -1, 0, 0));
        painter->setPen(Qt::white);
        painter->drawLine(image.bottomLeft() + QPoint(-1, 1), image.bottomRight() + QPoint(1, 1));
        painter->drawLine(image.topRight() + QPoint(1, -1), image.bottomRight() + QPoint(1, 1));
        painter->drawImage(image.topLeft(), thumbnail);
    }
    else if (const QImage badge = index.data(PicturePageModel::BadgeRole).value<QImage>(); !badge.isNull())
        painter->drawImage(parts.cell.topLeft() + QPoint(2, 2), badge);

    const QColor checkBackground =
        selected ? palette.color(focused ? QPalette::Highlight : QPalette::Button) : palette.color(QPalette::Window);
    painter->fillRect(parts.check, checkBackground);
    DrawCheckBox(*painter, option.widget, parts.check, checked);
    painter->fillRect(parts.name, kLinkBackground);
    painter->setPen(kLinkText);
    painter->setFont(option.font);
    // The name is read from the name column of the same row, whatever column this index is in.
    const QString name = index.sibling(index.row(), PicturePageModel::kNameColumn).data().toString();
    painter->drawText(parts.name.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(name, Qt::ElideRight, parts.name.width() - 3));
    painter->restore();
}

QSize PictureIconDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return IconGrid(cellImage_);
}

} // namespace fotorake
