#include "ui/passwd_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/resources.h"

CPassWDDlg::CPassWDDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("d363"));
    setWindowTitle(QStringLiteral("Fotorake Project Password"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("c1016"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(32);
    password_->setAccessibleName(QStringLiteral("Password:"));

    auto* icon = new QLabel(this);
    icon->setPixmap(ResourceIcon(365).pixmap(32, 32));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Password:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

void CPassWDDlg::SetText(const QString& text)
{
    password_->setText(text);
}

QString CPassWDDlg::Text() const
{
    return password_->text();
}
