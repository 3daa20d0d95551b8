/*
 * A dialog with a single password field in a form. SetText fills the field before the dialog is
 * shown, and Text reads what was typed once it closes. The button box's accepted signal closes the
 * dialog through QDialog::accept.
 */
#include "ui/passwd_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "ui/form_fields.h"

CPassWDDlg::CPassWDDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("d363"));
    setWindowTitle(QStringLiteral("Fotorake Project Password"));
    password_ = PasswordField(this, 1016, QStringLiteral("Password:"), 32);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Password:"), password_);
    QDialogButtonBox* buttons = IconFormLayout(this, 365, form);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void CPassWDDlg::SetText(const QString& text)
{
    password_->setText(text);
}

QString CPassWDDlg::Text() const
{
    return password_->text();
}
