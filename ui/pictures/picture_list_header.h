#pragma once

#include <QHeaderView>

namespace fotorake
{

// The detail list's header: flat sections, the sort arrow on the sort column (keys 0 to 6 fall on a
// column; 7 to 11 sort by what no column shows), and a check box on the check column that is checked when
// every item of the page is. A click on a column asks for a sort; a click on the check column also sets
// every check of the page.
class PictureListHeader final : public QHeaderView
{
    Q_OBJECT
public:
    explicit PictureListHeader(QWidget* parent = nullptr);

    // Sets the sort key and direction and asks the view to sort, whatever the key.
    void SetSort(int key, bool ascending);
    // The same without asking: the state the view starts with.
    void ShowSort(int key, bool ascending);
    [[nodiscard]] int SortKey() const { return sortKey_; }
    [[nodiscard]] bool Ascending() const { return ascending_; }

    void SetAllChecked(bool allChecked);
    [[nodiscard]] bool AllChecked() const { return allChecked_; }

signals:
    // Delivered queued, like a posted message: the click's own handling ends first.
    void sortRequested(bool ascending, int key);
    void checkAllRequested(bool checked);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void OnSectionClicked(int logicalIndex);

    int sortKey_ = -1;
    bool ascending_ = true;
    bool allChecked_ = false;
};

} // namespace fotorake
