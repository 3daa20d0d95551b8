/*
 * A digit field with up and down arrow buttons, laid out tight in one row. The buttons and the Up
 * and Down keys all go through Step, which adds one to the parsed text, clamps the sum into the
 * range and writes it back; typed text itself is never clamped. The buttons take no focus, so
 * keyboard focus stays in the field, which also receives focus given to the whole widget.
 */
#include "ui/project/number_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "ui/project/form_fields.h"

namespace fotorake
{

NumberField::NumberField(QWidget* parent, int id, int spinId, const QString& label, qint64 low, qint64 high)
    : QWidget(parent), low_(low), high_(high)
{
    // Out-of-range numbers can be typed, so that the check at OK names the range.
    edit_ = DigitsField(this, id, label, 9);
    edit_->installEventFilter(this);
    setFocusProxy(edit_);
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setObjectName(QStringLiteral("c%1up").arg(spinId));
    up->setAccessibleName(tr("Increase %1").arg(edit_->accessibleName()));
    up->setFocusPolicy(Qt::NoFocus);
    up->setAutoRepeat(true);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(QStringLiteral("c%1down").arg(spinId));
    down->setAccessibleName(tr("Decrease %1").arg(edit_->accessibleName()));
    down->setFocusPolicy(Qt::NoFocus);
    down->setAutoRepeat(true);
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(up);
    layout->addWidget(down);
}

void NumberField::SetValue(qint64 value)
{
    edit_->setText(QString::number(value));
}

void NumberField::Step(int delta)
{
    // Range 1 to 100 with "250" typed: Up gives clamp(251) = 100; empty text reads as 0, so Up
    // gives clamp(1) = 1.
    SetValue(std::clamp(FieldNumber(edit_) + delta, low_, high_));
}

bool NumberField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress)
    {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
        {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Returning true consumes the key, so the line edit never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace fotorake
