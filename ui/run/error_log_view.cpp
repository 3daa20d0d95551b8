/*
 * Shows an error log in a QTableView through a sort-and-filter proxy over a QStandardItemModel.
 * ShowRows rebuilds the source model from an ErrorLogTable, and the filter box narrows the proxy
 * on every change of its text. Activating a row passes that row's URL column to the injected
 * opener, but only when it is a web address.
 */
#include "ui/run/error_log_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace fotorake
{

namespace
{
constexpr int kUrlColumn = 0;
constexpr int kLevelColumn = 4;
// The column indices are fixed here, so a change to the table's column order fails the build
// instead of sorting or opening the wrong column.
static_assert(ErrorLogTable::kColumns[kUrlColumn] == "URL" && ErrorLogTable::kColumns[kLevelColumn] == "Level");

QString Text(const std::string& value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}
} // namespace

ErrorLogView::ErrorLogView(UrlOpener openUrl, QWidget* parent)
    : QWidget(parent), openUrl_(std::move(openUrl)), filter_(new QLineEdit(this)), table_(new QTableView(this)),
      rows_(new QStandardItemModel(this)), shown_(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("ErrorLogView"));
    QStringList heads;
    for (const std::string_view column : ErrorLogTable::kColumns)
        heads.push_back(QString::fromLatin1(column.data(), static_cast<qsizetype>(column.size())));
    rows_->setHorizontalHeaderLabels(heads);
    shown_->setSourceModel(rows_);
    // -1 matches the filter text against every column, and the fixed-string filter matches it
    // anywhere within a cell.
    shown_->setFilterKeyColumn(-1);
    shown_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Sorting reads the UserRole data that ShowRows stores, so the level column sorts as numbers
    // while the other columns sort as text.
    shown_->setSortRole(Qt::UserRole);

    auto* label = new QLabel(tr("F&ilter the error log:"), this);
    label->setBuddy(filter_);
    filter_->setObjectName(QStringLiteral("ErrorLogFilter"));
    filter_->setAccessibleName(tr("Filter the error log"));
    filter_->setPlaceholderText(tr("Words in any column"));
    filter_->setClearButtonEnabled(true);
    connect(filter_, &QLineEdit::textChanged, shown_, &QSortFilterProxyModel::setFilterFixedString);

    table_->setObjectName(QStringLiteral("ErrorLogTable"));
    table_->setAccessibleName(tr("Error log"));
    table_->setModel(shown_);
    table_->setSortingEnabled(true);
    // Column -1 keeps the rows in the order they were added until a header is clicked.
    table_->sortByColumn(-1, Qt::AscendingOrder);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // Room for a dozen rows: the table is what a reader of the report comes for.
    table_->setMinimumHeight(12 * table_->verticalHeader()->defaultSectionSize());
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setToolTip(tr("Double-click a row, or press Enter, to open its address"));
    // Activation is a double-click (or a single one where the desktop says so) and Enter.
    connect(table_, &QTableView::activated, this, &ErrorLogView::OpenRowAddress);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(filter_);
    layout->addWidget(table_, 1);
}

void ErrorLogView::ShowRows(const ErrorLogTable& log)
{
    // The old rows are dropped before the new log is added, so an empty log leaves an empty table.
    rows_->removeRows(0, rows_->rowCount());
    for (const ErrorLogTable::Row& row : log.rows)
    {
        QList<QStandardItem*> items;
        for (std::size_t column = 0; column < row.size(); ++column)
        {
            // Every value is plain text from the web or the log: no markup is ever interpreted.
            auto* item = new QStandardItem(Text(row[column]));
            // Only the level column uses the parsed number, so "10" sorts after "9" rather than
            // before it. A level that does not parse keeps its text, as every other column does.
            bool number = false;
            const int level = item->text().toInt(&number);
            item->setData(column == kLevelColumn && number ? QVariant(level) : QVariant(item->text()), Qt::UserRole);
            // The text is escaped because a tooltip that looks like markup would otherwise be
            // shown as rich text.
            item->setToolTip(item->text().toHtmlEscaped());
            items.push_back(item);
        }
        rows_->appendRow(items);
    }
    table_->resizeColumnsToContents();
}

void ErrorLogView::OpenRowAddress(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // index comes from the proxy, so the URL is read from the proxy's row, matching the sorted and
    // filtered order on screen.
    const QUrl address(shown_->index(index.row(), kUrlColumn).data(Qt::DisplayRole).toString());
    // Only web addresses go to the browser: a log row could name anything.
    if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"))
        openUrl_(address);
}

} // namespace fotorake
