/*
 * Rectangle arithmetic with no state, taking an item rectangle, a font or a cell image size.
 * DrawCheckBox is the one function that paints. It asks the widget's style, or the application's
 * style when there is no widget, for a check indicator.
 */
#include "ui/pictures/picture_cells.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace fotorake
{

namespace picture_cells
{
QSize IconGrid(QSize cellImage)
{
    // The 16 extra width gives an 8-pixel margin left of the cell, and the cell's own 4-pixel cut
    // leaves 12 on the right. The 35 extra height covers 4 above the cell and the label below it.
    return {cellImage.width() + 16, cellImage.height() + 35};
}

IconCell IconCellAt(const QRect& item, QSize cellImage)
{
    IconCell parts;
    // The cell keeps the image size, its right edge 4 pixels in, so that neighbouring frames never touch.
    parts.cell = QRect(item.left() + 8, item.top() + 4, cellImage.width() - 4, cellImage.height());
    parts.label =
        QRect(parts.cell.left(), parts.cell.bottom() + 4, parts.cell.width(), item.bottom() - parts.cell.bottom() - 5);
    // With the grid height h+35 the label is 26 pixels high, so the check square and the name row
    // are both 13.
    const int side = parts.label.height() / 2;
    parts.check = QRect(parts.label.left(), parts.label.top(), side, side);
    // This width makes the name's right edge fall exactly on the cell's right edge.
    parts.name = QRect(parts.check.right() + 3, parts.label.top(), parts.cell.right() - parts.check.right() - 2, side);
    return parts;
}

QRect DetailCheck(const QRect& cell)
{
    // Capped at 16 pixels and centred. In a row shorter than 16 the square shrinks to the row
    // height.
    const int side = std::min(cell.height(), 16);
    return QRect(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
}

QRect DetailLinkArea(const QRect& nameCell, const QFont& linkFont, const QString& link)
{
    const QFontMetrics metrics(linkFont);
    // Kept 2 pixels inside each side of the cell. A longer link is elided to this width when
    // drawn.
    const int width = std::min(metrics.horizontalAdvance(link), nameCell.width() - 4);
    const int height = metrics.height();
    // Bottom-aligned, with one free pixel row between the link and the cell's bottom.
    return QRect(nameCell.left() + 2, nameCell.bottom() - height - 1, width, height);
}

int DetailRowHeight(const QFont& font)
{
    // Two text lines, the name and the link, plus 8 pixels. A font height of 16 gives 40.
    return QFontMetrics(font).height() * 2 + 8;
}

QFont LinkFont(const QFont& font)
{
    QFont link(font);
    link.setUnderline(true);
    return link;
}

void DrawCheckBox(QPainter& painter, const QWidget* widget, const QRect& square, bool checked)
{
    QStyleOptionButton option;
    option.rect = square;
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
}
} // namespace picture_cells

} // namespace fotorake
