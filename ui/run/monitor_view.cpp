/*
 * Shows a run as a tree of bar rows, one per connection under a single "Connections" root item,
 * above a panel of labelled value fields filled from a RunMonitor. BeginRun rebuilds the rows
 * (capped at kMaxRows) and starts a timer whose ticks pass monitor samples to ShowSample.
 * SetConnectionStatus writes a row's text and percent into the model, and ConnectionDelegate
 * paints them as a bar. EndRun stops the timer, drops the rows and shows one last sample. The
 * panel's value labels are kept in fields_ by control number; BuildPanel fills that map, and the
 * tooltip loop, ShowSample and FieldText look labels up in it.
 */
#include "ui/run/monitor_view.h"

#include <algorithm>
#include <cstdio>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "engine/run_monitor.h"
#include "engine/run_texts.h"
#include "ui/dialogs/progress_bar.h"

namespace fotorake
{

namespace
{
// Item role that holds a connection row's percent. It is one past Qt::UserRole, so it stays clear
// of Qt's own roles.
constexpr int kPercentRole = Qt::UserRole + 1;
// A row's bar ends here, as wide as the widest status texts need.
constexpr int kBarRight = 700;

// Pairs a value field's control number with its untranslated tooltip. QT_TRANSLATE_NOOP only marks
// the text under the "MonitorView" context, so that tr() in BuildPanel can translate it at run
// time.
struct FieldTip
{
    int control;
    const char* tip;
};
// Every control listed here must already be a key of fields_ when BuildPanel sets the tooltips,
// because that loop uses fields_.at, which throws for a missing key.
constexpr FieldTip kTips[] = {
    {1018, QT_TRANSLATE_NOOP("MonitorView", "Current connections")},
    {1019, QT_TRANSLATE_NOOP("MonitorView", "Web pages in queue waiting for download")},
    {1020, QT_TRANSLATE_NOOP("MonitorView", "Current download speed, in KB/s")},
    {1021, QT_TRANSLATE_NOOP("MonitorView", "Pictures in queue waiting for download")},
    {1023, QT_TRANSLATE_NOOP("MonitorView", "Web pages downloaded")},
    {1024, QT_TRANSLATE_NOOP("MonitorView", "Web pages that could not be downloaded")},
    {1031, QT_TRANSLATE_NOOP("MonitorView", "Time")},
    {1034, QT_TRANSLATE_NOOP("MonitorView", "Pictures downloaded")},
    {1035, QT_TRANSLATE_NOOP("MonitorView", "Pictures that could not be downloaded")},
    {1037, QT_TRANSLATE_NOOP("MonitorView", "Pictures filtered out by the task's options")},
    {1039, QT_TRANSLATE_NOOP("MonitorView", "Downloaded bytes, in KB")},
    {1041, QT_TRANSLATE_NOOP("MonitorView", "Duplicate pictures, not downloaded")},
};

// Connection rows are drawn as the self-drawn bar; the root as an ordinary item.
class ConnectionDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // An index with no valid parent is the top-level "Connections" root. Only the root's
        // children are connection rows.
        if (!index.parent().isValid())
        {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        ProgressBar::Look look;
        // The clamp keeps the bar within its ends: a stored 130 draws full and -1 draws empty.
        look.position = std::clamp(index.data(kPercentRole).toInt(), 0, 100);
        look.text = index.data(Qt::DisplayRole).toString();
        QRect bar = option.rect;
        // The bar ends at kBarRight whatever the row's width, but it keeps at least one pixel when
        // the row starts at or past that point. A row whose left is 720 gets a right edge of 721.
        bar.setRight(std::max(bar.left() + 1, kBarRight));
        ProgressBar::Paint(*painter, bar, look, option.palette, option.font);
    }
};

QString Counter(std::int32_t value)
{
    return QString::number(value);
}

// Always two decimals by printf rules, not QLocale's: 3.14159 becomes "3.14".
QString Decimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return QString::fromLatin1(text);
}
} // namespace

// Builds the model with only the root item and sets up the tree so it cannot be expanded,
// collapsed, selected or edited. The sample timer is connected here but not started.
MonitorView::MonitorView(const RunMonitor& monitor, QWidget* parent)
    : QWidget(parent), monitor_(monitor), tree_(new QTreeView(this)), model_(new QStandardItemModel(this)),
      root_(new QStandardItem(tr("Connections")))
{
    setObjectName(QStringLiteral("MonitorView"));
    setAccessibleName(tr("Monitor"));
    root_->setEditable(false);
    model_->appendRow(root_);
    tree_->setObjectName(QStringLiteral("c1022"));
    tree_->setToolTip(tr("Current connections status"));
    tree_->setAccessibleName(tr("Connections"));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setItemDelegate(new ConnectionDelegate(tree_));
    tree_->setExpandsOnDoubleClick(false);
    tree_->setItemsExpandable(false);
    tree_->setRootIsDecorated(false);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->setUniformRowHeights(true);
    QPalette palette = tree_->palette();
    // The tree's base takes the button colour, so its background matches the panel below it.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    tree_->setPalette(palette);
    // The root must be expanded for its rows to show, since setItemsExpandable(false) leaves the
    // user no way to open it. BeginRun expands again after adding rows.
    tree_->expandAll();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tree_, 1);
    layout->addWidget(BuildPanel(), 0);

    // Only BeginRun starts this timer and EndRun stops it, so the monitor is sampled only while a
    // run goes on.
    connect(&sampleTimer_, &QTimer::timeout, this, [this] { ShowSample(monitor_.Sample()); });
}

// Row 0 holds connections, kilobytes, speed and time. Row 1 holds column heads, and rows 2 and 3
// hold the page and picture counts under those heads. Each field made by `value` is entered in
// fields_, which must happen before the tooltip loop and before any ShowSample.
QFrame* MonitorView::BuildPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("c1025"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    auto label = [panel](const QString& text, int control)
    {
        auto* shown = new QLabel(text, panel);
        shown->setObjectName(QStringLiteral("c%1").arg(control));
        return shown;
    };
    // Each value label starts at "0". It can be selected and reached with Tab, so its figure can
    // be copied.
    auto value = [this, panel](int control, const QString& name)
    {
        auto* shown = new QLabel(QStringLiteral("0"), panel);
        shown->setObjectName(QStringLiteral("c%1").arg(control));
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        shown->setAccessibleName(name);
        shown->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        shown->setFocusPolicy(Qt::TabFocus);
        fields_[control] = shown;
        return shown;
    };

    grid->addWidget(label(tr("Connections:"), 1026), 0, 0);
    grid->addWidget(value(1018, tr("Connections")), 0, 1);
    grid->addWidget(value(1039, tr("Kilobytes")), 0, 2);
    grid->addWidget(label(tr("KB"), 1040), 0, 3);
    grid->addWidget(label(tr("at"), 1029), 0, 4);
    grid->addWidget(value(1020, tr("Speed")), 0, 5);
    grid->addWidget(label(tr("KB/sec"), 1030), 0, 6);
    grid->addWidget(value(1031, tr("Time")), 0, 7);

    const std::pair<int, const char*> heads[] = {{1027, QT_TR_NOOP("Queued")},
                                                 {1028, QT_TR_NOOP("Downloaded")},
                                                 {1110, QT_TR_NOOP("Errors")},
                                                 {1036, QT_TR_NOOP("Filtered")},
                                                 {1032, QT_TR_NOOP("Duplicate")}};
    // The heads fill columns 1 to 5, matching the value columns of rows 2 and 3. The page row
    // fills only columns 1 to 3.
    for (int column = 0; column < 5; ++column)
    {
        QLabel* head = label(tr(heads[column].second), heads[column].first);
        head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(head, 1, column + 1);
    }
    grid->addWidget(label(tr("Pages"), 1109), 2, 0);
    grid->addWidget(value(1019, tr("Pages queued")), 2, 1);
    grid->addWidget(value(1023, tr("Pages downloaded")), 2, 2);
    grid->addWidget(value(1024, tr("Page errors")), 2, 3);
    grid->addWidget(label(tr("Pictures"), 1111), 3, 0);
    grid->addWidget(value(1021, tr("Pictures queued")), 3, 1);
    grid->addWidget(value(1034, tr("Pictures downloaded")), 3, 2);
    grid->addWidget(value(1035, tr("Picture errors")), 3, 3);
    grid->addWidget(value(1037, tr("Pictures filtered")), 3, 4);
    grid->addWidget(value(1041, tr("Duplicate pictures")), 3, 5);
    grid->setColumnStretch(8, 1);
    for (const FieldTip& tip : kTips)
        fields_.at(tip.control)->setToolTip(tr(tip.tip).toHtmlEscaped());
    // The panel is fixed at its preferred height, so all extra vertical space goes to the tree,
    // which has stretch 1.
    panel->setFixedHeight(panel->sizeHint().height());
    return panel;
}

// Rows from an earlier run are removed first. The count is clamped to between 1 and kMaxRows, so 0
// connections gives one row and 80 gives 50. Each row starts at percent 0, and its accessible name
// counts from 1 while SetConnectionStatus indexes rows from 0.
void MonitorView::BeginRun(int connections)
{
    root_->removeRows(0, root_->rowCount());
    const int rows = std::clamp(connections, 1, kMaxRows);
    for (int row = 0; row < rows; ++row)
    {
        auto* item = new QStandardItem;
        item->setEditable(false);
        item->setData(0, kPercentRole);
        item->setData(tr("Connection %1").arg(row + 1), Qt::AccessibleTextRole);
        root_->appendRow(item);
    }
    tree_->expandAll();
    // Read at the pace the monitor samples at: once a second, unless a test shortens its tick.
    sampleTimer_.start(monitor_.tick);
}

// The timer stops before the final read, so no later tick follows it. With the rows gone, status
// reports arriving late are dropped by SetConnectionStatus.
void MonitorView::EndRun()
{
    sampleTimer_.stop();
    root_->removeRows(0, root_->rowCount());
    ShowSample(monitor_.Sample());
}

void MonitorView::SetConnectionStatus(int connection, const QString& text, int percent)
{
    // The connection number is a zero-based row. child returns null for a row the root lacks, so
    // reports beyond the row count, or arriving after EndRun, are ignored.
    QStandardItem* item = root_->child(connection);
    if (item == nullptr)
        return;
    item->setData(text, Qt::DisplayRole);
    // A negative percent, the "none" value of connectionChanged, changes only the text. The bar
    // keeps its last position.
    if (percent >= 0)
        item->setData(percent, kPercentRole);
}

int MonitorView::RowCount() const
{
    return root_->rowCount();
}

// An unknown control yields an empty string instead of throwing, unlike the fields_.at lookups
// elsewhere.
QString MonitorView::FieldText(int control) const
{
    const auto found = fields_.find(control);
    return found == fields_.end() ? QString() : found->second->text();
}

// Fills all twelve value fields. Counts are shown as integers, kilobytes and speed with two
// decimals, and elapsed time through ElapsedText.
void MonitorView::ShowSample(const RunSample& sample)
{
    const RunFigures& f = sample.figures;
    const std::pair<int, QString> values[] = {
        {1018, Counter(f.activeConnections)},   {1019, Counter(f.pagesQueued)},
        {1021, Counter(f.picturesQueued)},      {1023, Counter(f.pagesDownloaded)},
        {1024, Counter(f.pageErrors)},          {1034, Counter(f.picturesDownloaded)},
        {1035, Counter(f.pictureErrors)},       {1037, Counter(f.picturesFiltered)},
        {1041, Counter(f.duplicatePictures)},   {1031, QString::fromStdString(ElapsedText(sample.elapsed))},
        {1039, Decimal(sample.totalKilobytes)}, {1020, Decimal(sample.speed)},
    };
    for (const auto& [control, text] : values)
        fields_.at(control)->setText(text);
}

} // namespace fotorake
