/*
 * Paints a fixed-height caption strip: a horizontal gradient from the button colour at the right
 * edge to dark grey at the left, with the text drawn in the button colour, left-aligned and
 * vertically centred. SetText stores the text, mirrors it as the accessible name and schedules a
 * repaint, which is the only way the shown text changes.
 */
#include "ui/project/caption_bar.h"

#include <QLinearGradient>
#include <QPainter>

namespace fotorake
{

CaptionBar::CaptionBar(QWidget* parent) : QWidget(parent)
{
    // The gradient fills every pixel of the rectangle, so Qt need not erase the background before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CaptionBar::SetText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    update();
}

QSize CaptionBar::sizeHint() const
{
    return {200, fontMetrics().height() + 8};
}

void CaptionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    const QColor dark(64, 64, 64);
    // The darkening grows with the square of the distance from the right edge.
    QLinearGradient gradient(rect().topRight(), rect().topLeft());
    for (int step = 0; step <= 8; ++step)
    {
        const double at = step / 8.0;
        // At step 4, at is 0.5 and weight 0.25, so halfway across the bar the colour lies only a
        // quarter of the way from the face to dark grey.
        const double weight = at * at;
        gradient.setColorAt(at, QColor::fromRgbF(face.redF() + (dark.redF() - face.redF()) * weight,
                                                 face.greenF() + (dark.greenF() - face.greenF()) * weight,
                                                 face.blueF() + (dark.blueF() - face.blueF()) * weight));
    }
    painter.fillRect(rect(), gradient);
    painter.setPen(face);
    painter.drawText(rect().adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

} // namespace fotorake
