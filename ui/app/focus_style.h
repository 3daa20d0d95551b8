#pragma once

#include <QProxyStyle>

namespace fotorake
{

// The desktop's own style with a keyboard focus frame that can be seen at a glance: two pixels in the
// palette's highlight colour around the focused control, where many styles draw a faint tint or nothing.
class FocusStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// Installs FocusStyle over the platform's default style (the desktop's own), once.
void UseVisibleFocusStyle();

} // namespace fotorake
