/*
 * Draws a tab bar whose current tab's label is set in a larger bold italic serif face and the
 * other labels in a smaller plain sans-serif face. The size hint reserves room for the wider face,
 * and the paint handler draws each tab's shape with the style before drawing its label in the
 * chosen face.
 */
#include "ui/main/main_tab_bar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace fotorake
{

MainTabBar::MainTabBar(QWidget* parent) : QTabBar(parent) {}

QFont MainTabBar::ActiveFont(const QFont& base)
{
    QFont font = base;
    font.setFamily(QStringLiteral("serif"));
    font.setPixelSize(16);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

QFont MainTabBar::InactiveFont(const QFont& base)
{
    QFont font = base;
    font.setFamily(QStringLiteral("sans-serif"));
    font.setPixelSize(14);
    return font;
}

QSize MainTabBar::tabSizeHint(int index) const
{
    // Room for the wider of the two faces, so the tabs keep their size as the selection moves.
    const QSize base = QTabBar::tabSizeHint(index);
    const QString text = tabText(index);
    const int plain = fontMetrics().horizontalAdvance(text);
    const int widest = std::max(QFontMetrics(ActiveFont(font())).horizontalAdvance(text),
                                QFontMetrics(InactiveFont(font())).horizontalAdvance(text));
    const int height = std::max(base.height(), QFontMetrics(ActiveFont(font())).height() + 8);
    // Only a face wider than the widget's font adds width; for example, a base of 60, plain 40 and
    // widest 52 give 60 + 12 + 4 = 76.
    return {base.width() + std::max(0, widest - plain) + 4, height};
}

void MainTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    for (int index = 0; index < count(); ++index)
    {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        const bool active = index == currentIndex();
        painter.setFont(active ? ActiveFont(font()) : InactiveFont(font()));
        // The option still carries the widget's font metrics, so it is given the metrics of the
        // face just set before the label is drawn.
        option.fontMetrics = painter.fontMetrics();
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }
}

} // namespace fotorake
