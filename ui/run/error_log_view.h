#pragma once

#include <QWidget>

#include "library/error_log_table.h"
#include "ui/dialogs/dialog_seams.h"

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace fotorake
{

// The project's error log as a table: sorted by clicking a column's header, filtered by the words typed
// above it (in any column); a double-click opens the row's address in the browser.
class ErrorLogView final : public QWidget
{
    Q_OBJECT
public:
    ErrorLogView(UrlOpener openUrl, QWidget* parent = nullptr);

    void ShowRows(const ErrorLogTable& log);

    [[nodiscard]] QTableView* Table() const { return table_; }
    [[nodiscard]] QLineEdit* Filter() const { return filter_; }

private:
    void OpenRowAddress(const QModelIndex& index);

    UrlOpener openUrl_;
    QLineEdit* filter_;
    QTableView* table_;
    QStandardItemModel* rows_;
    QSortFilterProxyModel* shown_;
};

} // namespace fotorake
