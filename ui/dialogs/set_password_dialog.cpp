/*
 * Asks for a new password twice. accept() closes the dialog only when both fields hold the same
 * text; otherwise the prompter shows a mismatch message and the dialog stays open. Password() then
 * gives the first field's text.
 */
#include "ui/dialogs/set_password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "platform/prompter.h"
#include "ui/project/form_fields.h"

namespace fotorake
{

SetPasswordDialog::SetPasswordDialog(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter)
{
    setObjectName(QStringLiteral("d364"));
    setWindowTitle(tr("Set Password"));
    password_ = PasswordField(this, 1016, tr("Password:"), 32);
    confirm_ = PasswordField(this, 1017, tr("Confirm:"), 32);
    auto* form = new QFormLayout;
    form->addRow(tr("&Password:"), password_);
    form->addRow(tr("Co&nfirm:"), confirm_);
    QDialogButtonBox* buttons = IconFormLayout(this, 366, form);
    connect(buttons, &QDialogButtonBox::accepted, this, &SetPasswordDialog::accept);
}

QString SetPasswordDialog::Password() const
{
    return password_->text();
}

void SetPasswordDialog::accept()
{
    // An exact, case-sensitive comparison, so two empty fields also match and pass.
    if (password_->text() != confirm_->text())
    {
        prompter_.ShowMessage(tr("The passwords do not match").toStdString());
        return;
    }
    QDialog::accept();
}

} // namespace fotorake
