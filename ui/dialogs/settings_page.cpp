/*
 * Supplies the translated validation messages, under the SettingsPage context, and two checks a
 * page's Exchange can return directly. Each check gives nullopt on success, or a Failure holding
 * the message and the field to focus.
 */
#include "ui/dialogs/settings_page.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace fotorake
{

QString IntegerMessage()
{
    return QCoreApplication::translate("SettingsPage", "Please enter an integer.");
}

QString RangeMessage(qint64 low, qint64 high)
{
    return QCoreApplication::translate("SettingsPage", "Please enter an integer between %1 and %2.").arg(low).arg(high);
}

QString LengthMessage(int maxLength)
{
    return QCoreApplication::translate("SettingsPage", "Please enter no more than %1 characters.").arg(maxLength);
}

std::optional<SettingsPage::Failure> CheckInteger(QLineEdit* field, qint64 low, qint64 high, qint64& value)
{
    bool ok = false;
    // Empty text, text that is not a whole number, or a number outside qint64 gives the integer
    // message. With low 1 and high 100, " 42 " stores 42, while "0" gets the range message; value
    // is written only on success.
    const qint64 number = field->text().trimmed().toLongLong(&ok);
    if (!ok)
        return SettingsPage::Failure{IntegerMessage(), field};
    if (number < low || number > high)
        return SettingsPage::Failure{RangeMessage(low, high), field};
    value = number;
    return std::nullopt;
}

std::optional<SettingsPage::Failure> CheckLength(QWidget* field, const QString& text, int maxLength)
{
    if (text.size() > maxLength)
        return SettingsPage::Failure{LengthMessage(maxLength), field};
    return std::nullopt;
}

} // namespace fotorake
