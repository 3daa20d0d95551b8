#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fotorake
{

// What the core asks of the user: each front end answers in its own way (dialogs in the GUI, the
// terminal or answer flags in the CLI). The core never blocks on a user except through this.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // An informational or error message ("Sorry,..." texts); returns when the user has seen it.
    virtual void ShowMessage(std::string_view text) = 0;
    // A Yes/No question; true for Yes.
    [[nodiscard]] virtual bool AskYesNo(std::string_view question) = 0;
    // A password; nullopt when the user cancels.
    [[nodiscard]] virtual std::optional<std::string> AskPassword(std::string_view prompt) = 0;
};

} // namespace fotorake
