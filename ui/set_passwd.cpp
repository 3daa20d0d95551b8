/*
 * A modal password dialog with two masked fields that refuses to close on OK until both hold the
 * same text, warning through the prompter. The caller reads the entered text through Password once
 * exec has accepted.
 */
#include "ui/set_passwd.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/prompter.h"
#include "ui/resources.h"

namespace
{
QLineEdit* PasswordField(QWidget* parent, const QString& id, const QString& label)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(id);
    field->setEchoMode(QLineEdit::Password);
    // Both fields share the 32-character cap, so both are compared within the same limit.
    field->setMaxLength(32);
    field->setAccessibleName(label);
    return field;
}
} // namespace

CSetPasswd::CSetPasswd(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter)
{
    setObjectName(QStringLiteral("d364"));
    setWindowTitle(QStringLiteral("Set Password"));
    password_ = PasswordField(this, QStringLiteral("c1016"), QStringLiteral("Password:"));
    confirm_ = PasswordField(this, QStringLiteral("c1017"), QStringLiteral("Confirm:"));

    auto* icon = new QLabel(this);
    icon->setPixmap(ResourceIcon(366).pixmap(32, 32));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Password:"), password_);
    form->addRow(QStringLiteral("Confirm:"), confirm_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK reaches this class's accept override rather than QDialog's, so the match check runs
    // first; Cancel bypasses it.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetPasswd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

QString CSetPasswd::Password() const
{
    return password_->text();
}

void CSetPasswd::accept()
{
    // The comparison is exact, case and spaces included; two empty fields match, so an empty
    // password is accepted.
    if (password_->text() != confirm_->text())
    {
        prompter_.ShowMessage("Password is not same");
        // Returning without QDialog::accept keeps the dialog open, with both entries still as
        // typed.
        return;
    }
    QDialog::accept();
}
