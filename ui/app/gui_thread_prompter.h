#pragma once

#include "platform/prompter.h"

namespace fotorake
{

// A prompter for background jobs: every question goes to the given prompter on the GUI thread, where the
// dialogs live, and the job waits for the answer.
class GuiThreadPrompter final : public Prompter
{
public:
    explicit GuiThreadPrompter(Prompter& prompter) : prompter_(prompter) {}

    void ShowMessage(std::string_view text) override;
    [[nodiscard]] bool AskYesNo(std::string_view question) override;
    [[nodiscard]] std::optional<std::string> AskPassword(std::string_view prompt) override;

private:
    Prompter& prompter_;
};

} // namespace fotorake
