#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

namespace fotorake
{

// A titled chart of horizontal bars drawn with QPainter: each row a label, a bar as long as its share of
// the largest value, and the value's text. Follows the palette, so a dark theme stays readable.
class BarChart final : public QWidget
{
    Q_OBJECT
public:
    struct Bar
    {
        QString label;
        double value = 0;
        QString valueText;
    };

    explicit BarChart(const QString& title, QWidget* parent = nullptr);

    void SetBars(QVector<Bar> bars);
    [[nodiscard]] const QVector<Bar>& Bars() const { return bars_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int RowHeight() const;

    QString title_;
    QVector<Bar> bars_;
};

} // namespace fotorake
