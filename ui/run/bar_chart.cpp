/*
 * Draws a title row and then one row per bar: an elided label in a fixed column, a filled bar
 * scaled against the largest value, and the value's text just past the bar's end. SetBars replaces
 * the rows, refreshes the accessible description, and asks for a new layout and a repaint. The
 * size hints use the same constants as the painting.
 */
#include "ui/run/bar_chart.h"

#include <algorithm>

#include <QPainter>

namespace fotorake
{

namespace
{
constexpr int kMargin = 4;
constexpr int kLabelWidth = 150;
constexpr int kValueWidth = 150;
constexpr int kShortestBar = 100;
} // namespace

BarChart::BarChart(const QString& title, QWidget* parent) : QWidget(parent), title_(title)
{
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BarChart::SetBars(QVector<Bar> bars)
{
    bars_ = std::move(bars);
    QStringList described;
    for (const Bar& bar : bars_)
        described.push_back(bar.label + QStringLiteral(": ") + bar.valueText);
    // What a screen reader says of the chart: its rows as text.
    setAccessibleDescription(described.join(QStringLiteral("; ")));
    updateGeometry();
    update();
}

int BarChart::RowHeight() const
{
    return fontMetrics().height() + 2;
}

QSize BarChart::sizeHint() const
{
    // The extra row is the title. With no bars, one row is still kept for the "None yet" line.
    // Three bars at a row height of 18 give 4 * 18 + 8 = 80.
    const int rows = static_cast<int>(std::max<qsizetype>(bars_.size(), 1)) + 1;
    return {kLabelWidth + kShortestBar * 2 + kValueWidth, rows * RowHeight() + 2 * kMargin};
}

QSize BarChart::minimumSizeHint() const
{
    // This gives half the bar room of sizeHint: 150 + 100 + 150 = 400 wide, against 500.
    return {kLabelWidth + kShortestBar + kValueWidth, sizeHint().height()};
}

void BarChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    const int row = RowHeight();
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(QRect(kMargin, kMargin, width() - 2 * kMargin, row), Qt::AlignLeft | Qt::AlignVCenter, title_);
    painter.setFont(font());
    if (bars_.isEmpty())
    {
        painter.setPen(colours.color(QPalette::PlaceholderText));
        painter.drawText(QRect(kMargin, kMargin + row, width() - 2 * kMargin, row), Qt::AlignLeft | Qt::AlignVCenter,
                         tr("None yet"));
        return;
    }
    double largest = 0;
    for (const Bar& bar : bars_)
        largest = std::max(largest, bar.value);
    const int barLeft = kMargin + kLabelWidth;
    // This is the space left for bars after the label column, the value column and the margins,
    // and it is never below 1. At a width of 700 it is 700 - 154 - 150 - 4 = 392.
    const int barSpace = std::max(1, width() - barLeft - kValueWidth - kMargin);
    int top = kMargin + row;
    for (const Bar& bar : bars_)
    {
        const QRect label(kMargin, top, kLabelWidth - kMargin, row);
        painter.setPen(colours.color(QPalette::WindowText));
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(bar.label, Qt::ElideMiddle, label.width()));
        // A bar's length is its share of that space. With a largest value of 20, a value of 5
        // gives 392 * 5 / 20 = 98 pixels. When no value is above 0, every length is 0.
        const int length = largest > 0 ? static_cast<int>(barSpace * bar.value / largest) : 0;
        // A positive value too small to reach one pixel still draws one pixel; a zero value draws
        // nothing.
        painter.fillRect(QRect(barLeft, top + 2, std::max(length, bar.value > 0 ? 1 : 0), row - 4),
                         colours.color(QPalette::Highlight));
        painter.drawText(QRect(barLeft + length + kMargin, top, kValueWidth, row), Qt::AlignLeft | Qt::AlignVCenter,
                         bar.valueText);
        top += row;
    }
}

} // namespace fotorake
