/*
 * Shows the core's messages and questions as modal plain-text boxes parented to the main window,
 * with text passed through CoreText. ShowMessage and AskPassword share state. After the
 * wrong-password message, the next password dialog is prefilled with the text typed last. Any
 * other message clears that prefill.
 */
#include "ui/app/gui_prompter.h"

#include <QMessageBox>

#include "platform/user_text.h"
#include "ui/app/core_text.h"
#include "ui/dialogs/password_dialog.h"

namespace fotorake
{

void GuiPrompter::ShowMessage(std::string_view text)
{
    refill_ = text == user_text::kWrongPassword;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Fotorake"), CoreText(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool GuiPrompter::AskYesNo(std::string_view question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Fotorake"), CoreText(question),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> GuiPrompter::AskPassword(std::string_view)
{
    PasswordDialog dialog(parent_);
    if (refill_)
        dialog.SetText(lastPassword_);
    // Cleared before the dialog runs, so one wrong-password message prefills at most one dialog.
    refill_ = false;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    lastPassword_ = dialog.Text();
    return lastPassword_.toStdString();
}

} // namespace fotorake
