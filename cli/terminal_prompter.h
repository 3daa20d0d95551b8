#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "platform/prompter.h"

namespace fotorake
{

// Answers the core's questions on the terminal. Without a terminal and without an answer flag the safe
// answer is taken: No, and no password.
class TerminalPrompter final : public Prompter
{
public:
    TerminalPrompter(std::istream& in, std::ostream& err, std::optional<bool> answer, bool passwordFromStdin,
                     bool interactive);

    void ShowMessage(std::string_view text) override;
    [[nodiscard]] bool AskYesNo(std::string_view question) override;
    [[nodiscard]] std::optional<std::string> AskPassword(std::string_view prompt) override;

    // The last message shown, for the JSON error that ends a failed command.
    [[nodiscard]] const std::string& LastMessage() const { return lastMessage_; }

private:
    std::string lastMessage_;
    std::istream& in_;
    std::ostream& err_;
    std::optional<bool> answer_;
    bool passwordFromStdin_;
    bool interactive_;
};

} // namespace fotorake
