#pragma once

#include <optional>

#include <QWidget>

class QLineEdit;

namespace fotorake
{

// A page of the page host (the Options dialog, the new-task wizard). Exchange pulls the shown values
// into the page's variables; a value that fails its check gives the message and the field to focus.
class SettingsPage : public QWidget
{
public:
    using QWidget::QWidget;

    struct Failure
    {
        QString message;
        QWidget* field;
    };
    [[nodiscard]] virtual std::optional<Failure> Exchange() { return std::nullopt; }
};

// The framework's three validation messages.
[[nodiscard]] QString IntegerMessage();
[[nodiscard]] QString RangeMessage(qint64 low, qint64 high);
[[nodiscard]] QString LengthMessage(int maxLength);

// The integer in a field within [low, high], or the failure to report.
[[nodiscard]] std::optional<SettingsPage::Failure> CheckInteger(QLineEdit* field, qint64 low, qint64 high,
                                                                qint64& value);
[[nodiscard]] std::optional<SettingsPage::Failure> CheckLength(QWidget* field, const QString& text, int maxLength);

} // namespace fotorake
