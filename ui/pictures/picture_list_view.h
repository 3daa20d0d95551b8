#pragma once

#include <functional>

#include <QStackedWidget>

#include "ui/dialogs/dialog_seams.h"

class QAbstractItemView;
class QKeyEvent;
class QMouseEvent;
class QListView;
class QTableView;

namespace fotorake
{

class PictureListHeader;
class ItemTip;
class PicturePageModel;
class PictureIconDelegate;

// The list of a picture view: one page as thumbnail cells (icon mode) or as detail rows, two views over
// the same model sharing one single selection. It turns keys, clicks and double-clicks into the view's and
// the frame's commands, toggles checks (the view stores each at once), opens links in the browser and shows
// the items' tooltips.
class PictureListView final : public QStackedWidget
{
    Q_OBJECT
public:
    // Paging commands it asks the view for.
    static constexpr int kFirstPage = 1076;
    static constexpr int kPreviousPage = 1068;
    static constexpr int kNextPage = 1069;
    static constexpr int kLastPage = 1070;

    explicit PictureListView(PicturePageModel& model, QWidget* parent = nullptr);

    void SetDetail(bool detail);
    // The detail columns as wide as their contents on this page; Notes takes the rest.
    void FitColumns();
    [[nodiscard]] bool Detail() const;
    // THUMBWIDTH × THUMBHEIGHT: the icon grid follows it.
    void SetCellImage(QSize size);

    [[nodiscard]] int SelectedRow() const;
    // Selects and focuses a row; -1 clears the selection.
    void SelectRow(int row);

    // Stores a row's new checked state; the list redraws and updates the header from the model.
    void SetCheckWriter(std::function<void(int row, bool checked)> writer) { checkWriter_ = std::move(writer); }
    void SetLinkOpener(UrlOpener opener) { openLink_ = std::move(opener); }
    // The header's check box follows the page after a new page or a change of checks.
    void UpdateHeaderCheck();

    [[nodiscard]] QAbstractItemView* ActiveView() const;
    [[nodiscard]] QListView* IconList() const { return iconList_; }
    [[nodiscard]] QTableView* DetailList() const { return detailList_; }
    [[nodiscard]] PictureListHeader* Header() const { return header_; }
    [[nodiscard]] ItemTip* Tip() const { return tip_; }
    // Where a row's check square and link lie in the active view's viewport (empty when it has none).
    [[nodiscard]] QRect CheckRect(int row) const;
    [[nodiscard]] QRect LinkRect(int row) const;

signals:
    void openViewerRequested();
    void deleteRequested();
    void pageRequested(int command);
    void contextMenuRequested(const QPoint& globalPos);
    void selectedRowChanged(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnKey(QKeyEvent* event);
    bool OnMouse(QAbstractItemView* view, QMouseEvent* event);
    void ToggleCheck(int row, bool range);
    void SetChecks(int first, int last, bool checked);
    void OpenLink(int row);

    PicturePageModel& model_;
    QListView* iconList_;
    QTableView* detailList_;
    PictureListHeader* header_;
    PictureIconDelegate* iconDelegate_;
    ItemTip* tip_;
    std::function<void(int, bool)> checkWriter_;
    UrlOpener openLink_;
};

} // namespace fotorake
