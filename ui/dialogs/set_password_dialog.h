#pragma once

#include <QDialog>

class QLineEdit;

namespace fotorake
{

class Prompter;

// "Set Password": the password twice, at most 32 characters each. OK with different texts answers
// "The passwords do not match" and stays open; an empty password removes the project's password.
class SetPasswordDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit SetPasswordDialog(Prompter& prompter, QWidget* parent = nullptr);

    [[nodiscard]] QString Password() const;

    void accept() override;

private:
    Prompter& prompter_;
    QLineEdit* password_;
    QLineEdit* confirm_;
};

} // namespace fotorake
