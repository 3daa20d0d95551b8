/*
 * Draws a progress bar by hand: a fill proportional to the position within lower to upper, the
 * rest in a background colour, and optional text. The widget keeps its state in a Look and leaves
 * the drawing to the static Paint, which other painters can call with their own Look. lastFill_
 * remembers the last fill width, so SetPos repaints only when that width changes. SetRange and
 * resizes reset it to -1 so that the next SetPos repaints.
 */
#include "ui/dialogs/progress_bar.h"

#include <QPainter>

namespace fotorake
{

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent)
{
    // Paint covers the whole rectangle, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int ProgressBar::FillWidth() const
{
    if (look_.lower >= look_.upper)
        return 0;
    // Range 0 to 100, position 25 and width 200 give 25 / 100 × 200 = 50 pixels.
    return static_cast<int>(static_cast<double>(look_.position - look_.lower) / (look_.upper - look_.lower) * width());
}

int ProgressBar::SetPos(int position)
{
    const int previous = look_.position;
    look_.position = position;
    const int fill = FillWidth();
    if (fill != lastFill_)
    {
        lastFill_ = fill;
        // repaint draws at once instead of queueing a paint event as update does.
        repaint();
    }
    return previous;
}

std::pair<int, int> ProgressBar::SetRange(int lower, int upper)
{
    const std::pair<int, int> previous{look_.lower, look_.upper};
    look_.lower = lower;
    look_.upper = upper;
    // -1 matches no real fill width, so the next SetPos repaints.
    lastFill_ = -1;
    update();
    return previous;
}

void ProgressBar::SetShowText(bool show)
{
    if (show == look_.showText)
        return;
    look_.showText = show;
    update();
}

QSize ProgressBar::sizeHint() const
{
    return {200, fontMetrics().height() + 6};
}

void ProgressBar::resizeEvent(QResizeEvent*)
{
    lastFill_ = -1;
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter, rect(), look_, palette(), font());
}

void ProgressBar::Paint(QPainter& painter, const QRect& rect, const Look& look, const QPalette& palette,
                        const QFont& font)
{
    const QColor bar = look.bar.isValid() ? look.bar : palette.color(QPalette::Highlight);
    const QColor background = look.background.isValid() ? look.background : palette.color(QPalette::Base);
    if (look.lower >= look.upper)
    {
        painter.fillRect(rect, background);
        return;
    }
    const double fraction = static_cast<double>(look.position - look.lower) / (look.upper - look.lower);
    const int boundary = rect.left() + static_cast<int>(fraction * rect.width());
    // The filled rectangle ends one pixel before boundary, so at a fraction of zero it is empty.
    const QRect filled(rect.topLeft(), QPoint(boundary - 1, rect.bottom()));
    const QRect empty(QPoint(boundary, rect.top()), rect.bottomRight());
    painter.fillRect(filled, bar);
    painter.fillRect(empty, background);
    if (!look.showText)
        return;
    const QString text = look.text.isEmpty() ? QStringLiteral(" ") : look.text;
    painter.setFont(font);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.save();
    // The text is drawn twice under two clips: over the fill in the background colour and over the
    // rest in the bar colour, unless textColor overrides both.
    painter.setClipRect(filled);
    painter.setPen(look.textColor.isValid() ? look.textColor : background);
    painter.drawText(rect, flags, text);
    painter.setClipRect(empty);
    painter.setPen(look.textColor.isValid() ? look.textColor : bar);
    painter.drawText(rect, flags, text);
    painter.restore();
}

} // namespace fotorake
