/*
 * Fills the Report view's four bar charts, its table of largest pictures and its error log view
 * from a ProjectFigures and an ErrorLogTable. The constructor only builds and lays out the
 * widgets, and each ShowFigures call replaces all their contents. ByteCountText, also used by the
 * table and by the bar texts, turns byte counts into the report's wording.
 */
#include "ui/run/report_figures_panel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "library/project_figures.h"
#include "ui/run/bar_chart.h"
#include "ui/run/error_log_view.h"

namespace fotorake
{

namespace
{
QString Text(const std::string& value)
{
    // Decodes the string as UTF-8 using its size, not a terminating null.
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QString PicturesText(std::int64_t pictures)
{
    // The singular form is used only for exactly 1, so 0 reads "0 pictures".
    return (pictures == 1 ? ReportFiguresPanel::tr("%1 picture") : ReportFiguresPanel::tr("%1 pictures")).arg(pictures);
}

// Bars by pictures, or by bytes, each saying both.
QVector<BarChart::Bar> Bars(const std::vector<FigureBar>& bars, bool byBytes)
{
    // byBytes chooses only the bar's length; the text always gives both figures. 3 pictures of
    // 2048 bytes reads "3 pictures, 2.0 KB".
    QVector<BarChart::Bar> shown;
    for (const FigureBar& bar : bars)
        shown.push_back({Text(bar.label), static_cast<double>(byBytes ? bar.bytes : bar.pictures),
                         PicturesText(bar.pictures) + QStringLiteral(", ") + ByteCountText(bar.bytes)});
    return shown;
}

QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // The flags leave out ItemIsEditable. The tooltip carries the full, HTML-escaped text for
    // cells that the column width cuts short.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(text.toHtmlEscaped());
    return item;
}
} // namespace

// Steps in powers of 1024 with one decimal: 1572864 gives "1.5 MB", 1536 gives "1.5 KB", 1023
// gives "1023 bytes" and 1 gives "1 byte".
QString ByteCountText(std::int64_t bytes)
{
    constexpr double kKilobyte = 1024.0;
    if (bytes >= 1024 * 1024)
        return ReportFiguresPanel::tr("%1 MB").arg(static_cast<double>(bytes) / (kKilobyte * kKilobyte), 0, 'f', 1);
    if (bytes >= 1024)
        return ReportFiguresPanel::tr("%1 KB").arg(static_cast<double>(bytes) / kKilobyte, 0, 'f', 1);
    return (bytes == 1 ? ReportFiguresPanel::tr("%1 byte") : ReportFiguresPanel::tr("%1 bytes")).arg(bytes);
}

// Lays out the charts two by two, then the table's label, the table and the error log. Only the
// log takes extra height (stretch 1).
ReportFiguresPanel::ReportFiguresPanel(UrlOpener openUrl, QWidget* parent)
    : QWidget(parent), byKind_(new BarChart(tr("Bytes by kind"), this)),
      bySite_(new BarChart(tr("Pictures by site"), this)),
      byDay_(new BarChart(tr("Pictures by day of download"), this)), byError_(new BarChart(tr("Errors by kind"), this)),
      largest_(new QTableWidget(0, 4, this)), log_(new ErrorLogView(std::move(openUrl), this))
{
    setObjectName(QStringLiteral("ReportFigures"));
    byKind_->setObjectName(QStringLiteral("KindChart"));
    bySite_->setObjectName(QStringLiteral("SiteChart"));
    byDay_->setObjectName(QStringLiteral("DayChart"));
    byError_->setObjectName(QStringLiteral("ErrorChart"));

    largest_->setObjectName(QStringLiteral("LargestPictures"));
    largest_->setAccessibleName(tr("Largest pictures"));
    largest_->setHorizontalHeaderLabels({tr("Name"), tr("Size"), tr("Dimensions"), tr("Page")});
    largest_->verticalHeader()->hide();
    // Rows are one line high plus 6 pixels, which suits a table set to no word wrap.
    largest_->verticalHeader()->setDefaultSectionSize(largest_->fontMetrics().height() + 6);
    largest_->horizontalHeader()->setStretchLastSection(true);
    largest_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    largest_->setSelectionBehavior(QAbstractItemView::SelectRows);
    largest_->setWordWrap(false);

    auto* charts = new QGridLayout;
    charts->addWidget(byKind_, 0, 0);
    charts->addWidget(bySite_, 0, 1);
    charts->addWidget(byDay_, 1, 0);
    charts->addWidget(byError_, 1, 1);
    auto* largestLabel = new QLabel(tr("&Largest pictures"), this);
    // The buddy makes the label's Alt+L mnemonic move focus to the table.
    largestLabel->setBuddy(largest_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(charts);
    layout->addWidget(largestLabel);
    layout->addWidget(largest_);
    layout->addWidget(log_, 1);
}

void ReportFiguresPanel::ShowFigures(const ProjectFigures& figures, const ErrorLogTable& log)
{
    // Only the kind chart measures by bytes; the site and day charts measure by pictures.
    byKind_->SetBars(Bars(figures.byKind, true));
    bySite_->SetBars(Bars(figures.bySite, false));
    byDay_->SetBars(Bars(figures.byDay, false));
    QVector<BarChart::Bar> errors;
    for (const ErrorKindCount& error : figures.byError)
        errors.push_back({Text(error.kind), static_cast<double>(error.rows),
                          (error.rows == 1 ? tr("%1 row") : tr("%1 rows")).arg(error.rows)});
    byError_->SetBars(std::move(errors));

    // The row count is set first, so each row exists before setItem fills it. setItem takes
    // ownership of every Cell.
    largest_->setRowCount(static_cast<int>(figures.largest.size()));
    for (int row = 0; row < largest_->rowCount(); ++row)
    {
        const LargePicture& picture = figures.largest[static_cast<std::size_t>(row)];
        largest_->setItem(row, 0, Cell(Text(picture.fileName)));
        largest_->setItem(row, 1, Cell(ByteCountText(picture.bytes)));
        largest_->setItem(row, 2, Cell(QStringLiteral("%1 × %2").arg(picture.width).arg(picture.height)));
        largest_->setItem(row, 3, Cell(Text(picture.referrer)));
    }
    largest_->resizeColumnsToContents();
    // The table is fixed at the full height of its rows, header and frame, so every row shows
    // without a scroll bar of its own. An empty list leaves just the header.
    const int rowsHeight =
        largest_->verticalHeader()->length() + largest_->horizontalHeader()->height() + 2 * largest_->frameWidth();
    largest_->setFixedHeight(rowsHeight);
    log_->ShowRows(log);
}

} // namespace fotorake
