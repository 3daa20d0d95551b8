/*
 * Paints each detail cell itself instead of calling the base class. Background and text take
 * palette colours, switching to highlight colours when the row is selected and the list has focus,
 * and to button colours when selected without focus. The check column draws a style check box. The
 * name column puts the name in its upper half and an optional link in its lower half. Other
 * columns use the model's alignment. sizeHint reports widths matching those margins and one
 * font-derived row height, so columns can be sized to fit their text.
 */
#include "ui/pictures/picture_detail_delegate.h"

#include <algorithm>

#include <QPainter>

#include "ui/pictures/picture_cells.h"
#include "ui/pictures/picture_page_model.h"

namespace fotorake
{

using namespace picture_cells;

PictureDetailDelegate::PictureDetailDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void PictureDetailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Focus is the list widget's, not the item's. A selected row in an unfocused list takes the
    // button colours.
    const bool focused = option.widget != nullptr && option.widget->hasFocus();
    QColor background = palette.color(QPalette::Base);
    QColor text = palette.color(QPalette::Text);
    if (selected)
    {
        background = palette.color(focused ? QPalette::Highlight : QPalette::Button);
        text = palette.color(focused ? QPalette::HighlightedText : QPalette::ButtonText);
    }
    const QRect cell = option.rect;
    // save and restore keep the font and pen changes from reaching the next cell's painting.
    painter->save();
    painter->fillRect(cell, background);
    if (index.column() == PicturePageModel::kCheckColumn)
        DrawCheckBox(*painter, option.widget, DetailCheck(cell), index.data(PicturePageModel::CheckedRole).toBool());
    else
    {
        const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        const QString value = index.data().toString();
        const QFontMetrics& metrics = option.fontMetrics;
        painter->setFont(option.font);
        painter->setPen(text);
        if (index.column() == PicturePageModel::kNameColumn)
        {
            // The name takes the upper half, 2 pixels in from each side. The link rectangle comes
            // from DetailLinkArea, the same helper used to turn clicks into opened links.
            const QRect upper(cell.left() + 2, cell.top(), cell.width() - 4, cell.height() / 2);
            painter->drawText(upper, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              metrics.elidedText(value, Qt::ElideRight, upper.width()));
            const QString link = index.data(PicturePageModel::LinkRole).toString();
            // A row without a link shows only the name.
            if (!link.isEmpty())
            {
                const QFont linkFont = LinkFont(option.font);
                const QRect area = DetailLinkArea(cell, linkFont, link);
                QColor linkBackground = kLinkBackground;
                QColor linkText = kLinkText;
                if (selected)
                {
                    linkBackground = palette.color(focused ? QPalette::Highlight : QPalette::Button);
                    // Unfocused, the link keeps its own colour: highlighted text on the button face would vanish.
                    linkText = focused ? kSelectedLink : kLinkText;
                }
                painter->fillRect(area, linkBackground);
                painter->setFont(linkFont);
                painter->setPen(linkText);
                painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                  QFontMetrics(linkFont).elidedText(link, Qt::ElideRight, area.width()));
            }
        }
        else
        {
            // This leaves 3-pixel margins, 6 in all. sizeHint adds 8, so text measured there fits
            // without an ellipsis.
            const QRect inner = cell.adjusted(3, 0, -3, 0);
            painter->drawText(inner, alignment | Qt::TextSingleLine,
                              metrics.elidedText(value, Qt::ElideRight, inner.width()));
        }
    }
    // The separator is drawn after the content, so text cannot cover it.
    painter->setPen(kLinkBackground);
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->restore();
}

QSize PictureDetailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The widths paint() needs to show the text whole: its margins, and on the name column the link below.
    const QFontMetrics& metrics = option.fontMetrics;
    // This default width applies to every column; the check column replaces it below with the base
    // class's hint.
    int width = metrics.horizontalAdvance(index.data().toString()) + 8;
    if (index.column() == PicturePageModel::kCheckColumn)
        width = QStyledItemDelegate::sizeHint(option, index).width();
    else if (index.column() == PicturePageModel::kNameColumn)
    {
        const QString link = index.data(PicturePageModel::LinkRole).toString();
        // A referrer runs to 255 characters; past about 40 it is cut rather than widen the column further.
        const QFontMetrics linkMetrics(LinkFont(option.font));
        if (!link.isEmpty())
            width =
                std::max(width, std::min(linkMetrics.horizontalAdvance(link), linkMetrics.averageCharWidth() * 40) + 8);
    }
    // Every column reports the same height, so all rows share one height.
    return {width, DetailRowHeight(option.font)};
}

} // namespace fotorake
