/*
 * Draws a two-pixel frame in the highlight colour around a focused control, on top of whatever the
 * wrapped style paints. Each draw override first lets QProxyStyle paint. Then, for line edits,
 * push buttons, check and radio boxes, combo boxes, spin boxes and tool buttons, it calls
 * DrawFocusFrame. For a focused widget the style's own focus rectangle is skipped.
 * UseVisibleFocusStyle puts the style on the application.
 */
#include "ui/app/focus_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace fotorake
{

namespace
{
constexpr int kFrameWidth = 2;

// Drawn after the control itself, so that no style's own painting covers it.
void DrawFocusFrame(const QStyleOption& option, QPainter& painter, const QWidget* widget)
{
    // Both the widget's own focus and the option's focus state must hold. Without a widget there
    // is no rectangle to frame.
    if (widget == nullptr || !widget->hasFocus() || !(option.state & QStyle::State_HasFocus))
        return;
    // save and restore hand the caller's painter back with its own pen and brush.
    painter.save();
    QPen pen(option.palette.color(QPalette::Highlight), kFrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The rectangle is inset by half the pen width, 1 pixel here. The 2-pixel stroke, centred on
    // that edge, then lies wholly inside the widget instead of being half clipped away.
    painter.drawRect(
        QRectF(widget->rect()).adjusted(kFrameWidth / 2.0, kFrameWidth / 2.0, -kFrameWidth / 2.0, -kFrameWidth / 2.0));
    painter.restore();
}
} // namespace

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // The frame around the whole control replaces the style's own focus rectangle.
    if (element == PE_FrameFocusRect && widget != nullptr && widget->hasFocus())
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_FrameLineEdit || element == PE_PanelLineEdit)
        DrawFocusFrame(*option, *painter, widget);
}

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton || element == CE_CheckBox || element == CE_RadioButton)
        DrawFocusFrame(*option, *painter, widget);
}

void FocusStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox || control == CC_SpinBox || control == CC_ToolButton)
        DrawFocusFrame(*option, *painter, widget);
}

void UseVisibleFocusStyle()
{
    // Installs only when the current style is not already a FocusStyle, so a second call never
    // wraps it twice. QApplication takes ownership of the new style.
    if (qobject_cast<FocusStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new FocusStyle);
}

} // namespace fotorake
