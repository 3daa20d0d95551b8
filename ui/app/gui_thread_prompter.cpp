/*
 * Forwards each prompt to the wrapped prompter through CallOnGuiThread. The captured string views
 * stay valid because the calling thread blocks until the answer returns.
 */
#include "ui/app/gui_thread_prompter.h"

#include "ui/app/gui_thread_call.h"

namespace fotorake
{

void GuiThreadPrompter::ShowMessage(std::string_view text)
{
    CallOnGuiThread([this, text] { prompter_.ShowMessage(text); });
}

bool GuiThreadPrompter::AskYesNo(std::string_view question)
{
    return CallOnGuiThread([this, question] { return prompter_.AskYesNo(question); });
}

std::optional<std::string> GuiThreadPrompter::AskPassword(std::string_view prompt)
{
    return CallOnGuiThread([this, prompt] { return prompter_.AskPassword(prompt); });
}

} // namespace fotorake
