#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/prompter.h"

namespace fotorake
{

// The core's questions as message boxes titled "Fotorake"; passwords through the project password dialog,
// which comes back with the text last typed after "Invalidate Password".
class GuiPrompter final : public Prompter
{
public:
    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowMessage(std::string_view text) override;
    [[nodiscard]] bool AskYesNo(std::string_view question) override;
    [[nodiscard]] std::optional<std::string> AskPassword(std::string_view prompt) override;

private:
    QPointer<QWidget> parent_;
    QString lastPassword_;
    bool refill_ = false;
};

} // namespace fotorake
