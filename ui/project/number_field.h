#pragma once

#include <QWidget>

class QLineEdit;

namespace fotorake
{

// A number field with up and down arrows: the arrows step within the range; typed text is only held to
// digits, so a value out of range can still be typed and is reported when the dialog checks it.
class NumberField final : public QWidget
{
    Q_OBJECT
public:
    NumberField(QWidget* parent, int id, int spinId, const QString& label, qint64 low, qint64 high);

    [[nodiscard]] QLineEdit* Edit() const { return edit_; }
    void SetValue(qint64 value);
    [[nodiscard]] qint64 Low() const { return low_; }
    [[nodiscard]] qint64 High() const { return high_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step(int delta);

    QLineEdit* edit_;
    qint64 low_;
    qint64 high_;
};

} // namespace fotorake
