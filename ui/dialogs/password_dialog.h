#pragma once

#include <QDialog>

class QLineEdit;

namespace fotorake
{

// "Fotorake Project Password": one password field of at most 32 characters. The digest is compared by
// the core, which answers a mismatch with "Invalid password." and asks again.
class PasswordDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent = nullptr);

    void SetText(const QString& text);
    [[nodiscard]] QString Text() const;

private:
    QLineEdit* password_;
};

} // namespace fotorake
