/*
 * Keeps the detail list's sort key, direction and all-checked flag, draws them into the header,
 * and turns section clicks into sort and check-all requests. A click goes through OnSectionClicked
 * to SetSort, which records the state with ShowSort, passes the sorted column to the page model
 * for its accessible description, and posts sortRequested on the event queue. The check column's
 * box is painted over the stock section after that section is drawn.
 */
#include "ui/pictures/picture_list_header.h"

#include <algorithm>

#include <QPainter>

#include "ui/pictures/picture_cells.h"
#include "ui/pictures/picture_page_model.h"

namespace fotorake
{

PictureListHeader::PictureListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(true);
    // Notes, the last column, takes the width the others leave.
    setStretchLastSection(true);
    setSectionResizeMode(QHeaderView::Interactive);
    connect(this, &QHeaderView::sectionClicked, this, &PictureListHeader::OnSectionClicked);
}

void PictureListHeader::ShowSort(int key, bool ascending)
{
    sortKey_ = key;
    ascending_ = ascending;
    // Keys past the last column still sort, but no section matches them, so -1 hides the arrow.
    if (key >= 0 && key < PicturePageModel::kColumnCount)
        setSortIndicator(key, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    else
        setSortIndicator(-1, Qt::AscendingOrder);
    // The sorted column is passed on only when the model is a PicturePageModel; with any other
    // model, or none, this step is skipped.
    if (auto* pictures = qobject_cast<PicturePageModel*>(model()))
        pictures->ShowSortedColumn(key, ascending);
    viewport()->update();
}

void PictureListHeader::SetSort(int key, bool ascending)
{
    ShowSort(key, ascending);
    // Queued, so a receiver that rebuilds the page runs only after the click's own handling has
    // returned.
    QMetaObject::invokeMethod(
        this, [this, ascending, key] { emit sortRequested(ascending, key); }, Qt::QueuedConnection);
}

void PictureListHeader::SetAllChecked(bool allChecked)
{
    // An unchanged state skips the repaint of the check section.
    if (allChecked_ == allChecked)
        return;
    allChecked_ = allChecked;
    updateSection(PicturePageModel::kCheckColumn);
}

void PictureListHeader::OnSectionClicked(int logicalIndex)
{
    if (logicalIndex == PicturePageModel::kCheckColumn)
    {
        // The box flips and check-all is asked for, and then, like any other click, the check
        // column is also asked to sort.
        SetAllChecked(!allChecked_);
        emit checkAllRequested(allChecked_);
    }
    // A second click on the column sorted ascending turns it round; any other click sorts ascending.
    const bool ascending = logicalIndex != sortKey_ || !ascending_;
    SetSort(logicalIndex, ascending);
}

void PictureListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The base section is drawn between save and restore, so its pen and brush do not carry over
    // into the check box.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != PicturePageModel::kCheckColumn)
        return;
    // At most 14 pixels, so a header shorter than 18 pixels shrinks the square and keeps 2 pixels
    // above and below; for example, a height of 16 gives 12.
    const int side = std::min(14, rect.height() - 4);
    const QRect square(rect.left() + 4, rect.center().y() - side / 2, side, side);
    painter->save();
    picture_cells::DrawCheckBox(*painter, this, square, allChecked_);
    painter->restore();
}

} // namespace fotorake
