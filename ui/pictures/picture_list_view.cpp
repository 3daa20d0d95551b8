/*
 * Builds a picture view's list as a stack of an icon list and a detail table over one
 * PicturePageModel, switches between them, and routes their input. Both views use the icon list's
 * selection model, so SelectedRow and SelectRow act on one selection whichever view is shown. A
 * filter on each view and its viewport sends key presses to OnKey and mouse events to OnMouse,
 * which emit the frame's commands or change checks. Checks are stored through the writer the owner
 * sets, and the header's box is then read back from the model.
 */
#include "ui/pictures/picture_list_view.h"

#include <algorithm>

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QTableView>

#include "ui/pictures/item_tip.h"
#include "ui/pictures/picture_cells.h"
#include "ui/pictures/picture_detail_delegate.h"
#include "ui/pictures/picture_icon_delegate.h"
#include "ui/pictures/picture_link.h"
#include "ui/pictures/picture_list_header.h"
#include "ui/pictures/picture_page_model.h"

namespace fotorake
{

namespace
{
// Only marked for translation here; PaintEmptyText translates it at paint time in the current
// language.
const char* const kEmptyText = QT_TRANSLATE_NOOP("PictureListView", "There are no items to show in this view.");

// Below the header (or the top), in the window colours: what an empty page shows.
void PaintEmptyText(QAbstractItemView& view)
{
    // The text appears only when the page has no rows, and it is painted after the stock paint so
    // it covers the empty viewport.
    if (view.model() == nullptr || view.model()->rowCount() != 0)
        return;
    QPainter painter(view.viewport());
    const QRect area = view.viewport()->rect();
    painter.fillRect(area, view.palette().color(QPalette::Base));
    painter.setPen(view.palette().color(QPalette::Text));
    // Inset 4 pixels at the sides and 10 pixels from the top; word wrap keeps the whole text
    // visible in a narrow list.
    painter.drawText(area.adjusted(4, 10, -4, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QCoreApplication::translate("PictureListView", kEmptyText));
}

// Typing never jumps to an item: the cells carry no text to search.
class IconListView final : public QListView
{
public:
    using QListView::QListView;
    void keyboardSearch(const QString&) override {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QListView::paintEvent(event);
        PaintEmptyText(*this);
    }
};

class DetailTableView final : public QTableView
{
public:
    using QTableView::QTableView;
    void keyboardSearch(const QString&) override {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        PaintEmptyText(*this);
    }
};

// Both views get single row selection, no editing, mouse tracking for the hover tip and the link
// cursor, and the filter on both the view (keys) and its viewport (mouse).
void SetUpView(QAbstractItemView& view, QObject* filter)
{
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setMouseTracking(true);
    view.setBackgroundRole(QPalette::Button);
    view.viewport()->setBackgroundRole(QPalette::Button);
    view.installEventFilter(filter);
    view.viewport()->installEventFilter(filter);
}
} // namespace

PictureListView::PictureListView(PicturePageModel& model, QWidget* parent)
    : QStackedWidget(parent), model_(model), iconList_(new IconListView(this)), detailList_(new DetailTableView(this)),
      header_(new PictureListHeader(detailList_)), iconDelegate_(new PictureIconDelegate(this)), tip_(new ItemTip(this))
{
    setObjectName(QStringLiteral("c1066"));
    setAccessibleName(tr("Pictures list"));
    iconList_->setObjectName(QStringLiteral("IconList"));
    iconList_->setAccessibleName(tr("Pictures"));
    iconList_->setViewMode(QListView::IconMode);
    iconList_->setMovement(QListView::Static);
    iconList_->setResizeMode(QListView::Adjust);
    iconList_->setWrapping(true);
    iconList_->setUniformItemSizes(true);
    iconList_->setSpacing(0);
    iconList_->setItemDelegate(iconDelegate_);
    iconList_->setModel(&model_);
    // Sets the grid from the delegate's starting cell size, so the icon grid and the drawn cells
    // agree from the start.
    SetCellImage(iconDelegate_->CellImage());

    detailList_->setObjectName(QStringLiteral("DetailList"));
    detailList_->setAccessibleName(tr("Pictures"));
    detailList_->setHorizontalHeader(header_);
    // Taking the header, the table turns its sort arrow off (the table does not sort by itself); the arrow
    // shows the order the view keeps.
    header_->setSortIndicatorShown(true);
    detailList_->verticalHeader()->hide();
    detailList_->setShowGrid(false);
    detailList_->setWordWrap(false);
    detailList_->setItemDelegate(new PictureDetailDelegate(this));
    detailList_->setModel(&model_);
    detailList_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows take a fixed height worked out from the font, not from each row's contents.
    detailList_->verticalHeader()->setDefaultSectionSize(picture_cells::DetailRowHeight(detailList_->font()));
    // One selection for both views, so that a mode switch keeps the selected picture.
    QItemSelectionModel* shared = iconList_->selectionModel();
    QItemSelectionModel* own = detailList_->selectionModel();
    // setSelectionModel leaves the table's old model alive, so that model is deleted here; the
    // shared one stays with the icon list.
    detailList_->setSelectionModel(shared);
    delete own;

    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(iconList_), static_cast<QAbstractItemView*>(detailList_)})
        SetUpView(*view, this);
    // The first widget added becomes the current one, so the stack starts in icon mode until
    // SetDetail(true).
    addWidget(iconList_);
    addWidget(detailList_);
    connect(shared, &QItemSelectionModel::selectionChanged, this,
            [this, shared]
            {
                // A selection made from outside the keyboard (a screen reader selects over the accessibility
                // interface) moves the keyboard's place too, so that Enter and the arrows start from it.
                const int row = SelectedRow();
                // NoUpdate moves only the current index and leaves the selection alone, so the
                // selection does not change again from here.
                if (row >= 0 && shared->currentIndex().row() != row)
                    shared->setCurrentIndex(model_.index(row, 0), QItemSelectionModel::NoUpdate);
                emit selectedRowChanged(row);
            });
    connect(header_, &PictureListHeader::checkAllRequested, this,
            [this](bool checked)
            {
                // An empty page is skipped, since Count() - 1 would be -1.
                if (model_.Count() > 0)
                    SetChecks(0, model_.Count() - 1, checked);
            });
    // A new page resets the model, and the header box and column widths follow it; appended rows
    // may widen the columns too.
    connect(&model_, &QAbstractItemModel::modelReset, this, &PictureListView::UpdateHeaderCheck);
    connect(&model_, &QAbstractItemModel::modelReset, this, &PictureListView::FitColumns);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &PictureListView::FitColumns);
}

void PictureListView::FitColumns()
{
    // Icon mode has no columns; SetDetail fits them again on each switch.
    if (!Detail())
        return;
    // Notes is left out: the header stretches it over the width the others leave.
    for (int column = PicturePageModel::kNameColumn; column < PicturePageModel::kNotesColumn; ++column)
        detailList_->resizeColumnToContents(column);
}

void PictureListView::SetDetail(bool detail)
{
    // The row is read before the switch and selected again after it, so the newly shown view
    // scrolls to it, and the focus proxy sends focus to that view.
    const int row = SelectedRow();
    setCurrentWidget(detail ? static_cast<QWidget*>(detailList_) : iconList_);
    setFocusProxy(ActiveView());
    FitColumns();
    if (row >= 0)
        SelectRow(row);
}

bool PictureListView::Detail() const
{
    return currentWidget() == detailList_;
}

void PictureListView::SetCellImage(QSize size)
{
    iconDelegate_->SetCellImage(size);
    // The icon grid is worked out from the cell image, so a new size lays the icon list out again.
    iconList_->setGridSize(picture_cells::IconGrid(size));
}

QAbstractItemView* PictureListView::ActiveView() const
{
    return Detail() ? static_cast<QAbstractItemView*>(detailList_) : iconList_;
}

int PictureListView::SelectedRow() const
{
    // With single selection of whole rows, a table row selects all its columns, so the first index
    // is enough to name the row.
    const QModelIndexList rows = iconList_->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PictureListView::SelectRow(int row)
{
    QItemSelectionModel* selection = iconList_->selectionModel();
    // Any row outside the page, -1 included, clears the selection.
    if (row < 0 || row >= model_.Count())
    {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = model_.index(row, 0);
    // ClearAndSelect with Rows selects the whole row and moves the current index in one step; the
    // selectionChanged handler then emits selectedRowChanged.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ActiveView()->scrollTo(index);
}

void PictureListView::UpdateHeaderCheck()
{
    header_->SetAllChecked(model_.AllChecked());
}

QRect PictureListView::CheckRect(int row) const
{
    if (Detail())
        return picture_cells::DetailCheck(detailList_->visualRect(model_.index(row, PicturePageModel::kCheckColumn)));
    // In icon mode the square is placed from the cell's rectangle and the delegate's image size.
    return picture_cells::IconCellAt(iconList_->visualRect(model_.index(row, 0)), iconDelegate_->CellImage()).check;
}

QRect PictureListView::LinkRect(int row) const
{
    const QString link = model_.index(row, 0).data(PicturePageModel::LinkRole).toString();
    // Icon cells have no link area, and neither does a row whose link text is empty.
    if (!Detail() || link.isEmpty())
        return {};
    // The area is measured within the Name cell using the link font and the link text.
    return picture_cells::DetailLinkArea(detailList_->visualRect(model_.index(row, PicturePageModel::kNameColumn)),
                                         picture_cells::LinkFont(detailList_->font()), link);
}

bool PictureListView::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* view = ActiveView();
    if (watched == view && event->type() == QEvent::KeyPress)
        return OnKey(static_cast<QKeyEvent*>(event));
    if (watched != view->viewport())
        return QStackedWidget::eventFilter(watched, event);
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return OnMouse(view, static_cast<QMouseEvent*>(event));
    case QEvent::Leave:
        tip_->HideTip();
        break;
    case QEvent::ToolTip:
        // Swallowing ToolTip stops Qt's standard tooltip; ItemTip shows the item's tip from mouse
        // moves instead.
        return true; // the items' own tip shows instead
    default:
        break;
    }
    return QStackedWidget::eventFilter(watched, event);
}

bool PictureListView::OnKey(QKeyEvent* event)
{
    tip_->HideTip();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    // 0 stands for no paging command, since every paging command constant is non-zero.
    int page = 0;
    switch (event->key())
    {
    case Qt::Key_PageUp:
        page = kPreviousPage;
        break;
    case Qt::Key_PageDown:
        page = kNextPage;
        break;
    case Qt::Key_Home:
        page = kFirstPage;
        break;
    case Qt::Key_End:
        page = kLastPage;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Delete:
        break;
    default:
        // All other keys, arrows included, go on to the view.
        return false;
    }
    if (page != 0 && !control)
        return false; // plain paging keys move within the page
    // Only the first press of a key acts: holding Space toggles once.
    if (event->isAutoRepeat())
        return true;
    if (page != 0)
        emit pageRequested(page);
    else if (event->key() == Qt::Key_Space)
    {
        // Space toggles the check of the selected row; with nothing selected the key is still
        // consumed.
        if (const int row = SelectedRow(); row >= 0)
            ToggleCheck(row, false);
    }
    else if (event->key() == Qt::Key_Delete)
        emit deleteRequested();
    else if (SelectedRow() >= 0)
        emit openViewerRequested();
    return true;
}

bool PictureListView::OnMouse(QAbstractItemView* view, QMouseEvent* event)
{
    // Viewport coordinates, the same space that indexAt, CheckRect and LinkRect use.
    const QPoint at = event->position().toPoint();
    const QModelIndex index = view->indexAt(at);
    const int row = index.isValid() ? index.row() : -1;
    if (event->type() == QEvent::MouseMove)
    {
        const bool overLink = row >= 0 && LinkRect(row).contains(at);
        view->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The tip follows the pointer only while no button is held, so a drag does not show it.
        if (event->buttons() == Qt::NoButton)
            tip_->PointerOver(index, event->globalPosition().toPoint());
        return false;
    }
    tip_->HideTip();
    if (event->type() == QEvent::MouseButtonDblClick)
    {
        if (row >= 0)
            emit openViewerRequested();
        return false;
    }
    // A right click first selects the row under the pointer so the menu acts on it; over empty
    // space the menu still opens and the selection is left as it was.
    if (event->button() == Qt::RightButton)
    {
        if (row >= 0)
        {
            view->setFocus();
            SelectRow(row);
        }
        emit contextMenuRequested(event->globalPosition().toPoint());
        return true;
    }
    if (event->button() != Qt::LeftButton || row < 0)
        return false;
    // The link is tested before the check square, and a hit on it is consumed so the view does not
    // also act on the click.
    if (LinkRect(row).contains(at))
    {
        OpenLink(row);
        return true;
    }
    if (CheckRect(row).contains(at))
        ToggleCheck(row, event->modifiers().testFlag(Qt::ShiftModifier));
    return false;
}

void PictureListView::ToggleCheck(int row, bool range)
{
    // Every row in the range takes the clicked row's flipped state. Example: with row 5 selected,
    // a Shift-click on unchecked row 2 checks rows 2 to 5.
    const bool checked = !model_.index(row, 0).data(PicturePageModel::CheckedRole).toBool();
    const int selected = SelectedRow();
    if (range && selected >= 0)
        SetChecks(std::min(selected, row), std::max(selected, row), checked);
    else
        SetChecks(row, row, checked);
}

void PictureListView::SetChecks(int first, int last, bool checked)
{
    // Without a writer nothing is stored; either way the header box is read again from the model.
    if (checkWriter_)
    {
        for (int row = first; row <= last; ++row)
            checkWriter_(row, checked);
    }
    UpdateHeaderCheck();
}

void PictureListView::OpenLink(int row)
{
    // The link is checked again here, so only an http or https address with a host ever reaches
    // the opener.
    const auto url = BrowsableLink(model_.index(row, 0).data(PicturePageModel::LinkRole).toString());
    if (url && openLink_)
        openLink_(*url);
}

} // namespace fotorake
