/*
 * Asks for a project password in one field of at most 32 characters. SetText prefills the field,
 * Text reads it back after the dialog closes, and the accepted signal of the buttons from
 * IconFormLayout closes the dialog through accept.
 */
#include "ui/dialogs/password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "ui/project/form_fields.h"

namespace fotorake
{

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("d363"));
    setWindowTitle(tr("Fotorake Project Password"));
    password_ = PasswordField(this, 1016, tr("Password:"), 32);
    auto* form = new QFormLayout;
    form->addRow(tr("&Password:"), password_);
    QDialogButtonBox* buttons = IconFormLayout(this, 365, form);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void PasswordDialog::SetText(const QString& text)
{
    password_->setText(text);
}

QString PasswordDialog::Text() const
{
    return password_->text();
}

} // namespace fotorake
