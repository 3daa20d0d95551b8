#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

class QFont;
class QPainter;
class QString;
class QWidget;

namespace fotorake
{

// Where the parts of a picture cell lie, shared by the delegates that draw the cells and the list that
// turns clicks on them into checks and opened links.
namespace picture_cells
{
// Colours of the name and the link: blue on light grey, readable on dark desktops as on light ones.
inline const QColor kLinkText(0, 0, 255);
inline const QColor kLinkBackground(232, 232, 232);
inline const QColor kCheckedCell(232, 224, 192);
inline const QColor kFramePen(32, 32, 32);
inline const QColor kSelectedLink(255, 255, 0);

// The grid of the icon view: the cell image size (THUMBWIDTH × THUMBHEIGHT) with room around and below it.
[[nodiscard]] QSize IconGrid(QSize cellImage);

struct IconCell
{
    QRect cell;  // the framed picture area
    QRect label; // below it: the check square and the name
    QRect check;
    QRect name;
};
[[nodiscard]] IconCell IconCellAt(const QRect& item, QSize cellImage);

// The check square of a detail row's check column.
[[nodiscard]] QRect DetailCheck(const QRect& cell);
// The clickable link under the name: from the cell's left edge, the text's width, in the lower half.
[[nodiscard]] QRect DetailLinkArea(const QRect& nameCell, const QFont& linkFont, const QString& link);
// The row height that fits the name and, below it, the link.
[[nodiscard]] int DetailRowHeight(const QFont& font);
// The underlined font of the links.
[[nodiscard]] QFont LinkFont(const QFont& font);

// A check box in the desktop style, as large as fits the square.
void DrawCheckBox(QPainter& painter, const QWidget* widget, const QRect& square, bool checked);
} // namespace picture_cells

} // namespace fotorake
