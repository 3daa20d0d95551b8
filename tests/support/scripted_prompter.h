#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompter.h"

namespace fotorake
{

// A Prompter that answers from prepared queues and records everything it was shown or asked. An empty
// queue answers No and cancels a password prompt, as a user who closes the dialog would.
class ScriptedPrompter final : public Prompter
{
public:
    std::deque<bool> answers;
    std::deque<std::optional<std::string>> passwords;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    // Runs while a question is open, as events the GUI handles during a modal question would.
    std::function<void(std::string_view question)> whileAsking;

    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    bool AskYesNo(std::string_view question) override
    {
        questions.emplace_back(question);
        if (whileAsking)
            whileAsking(question);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> AskPassword(std::string_view prompt) override
    {
        questions.emplace_back(prompt);
        if (passwords.empty())
            return std::nullopt;
        auto password = passwords.front();
        passwords.pop_front();
        return password;
    }
};

} // namespace fotorake
