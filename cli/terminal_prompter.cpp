/*
 * Puts the core's questions on the terminal. Messages go to the error stream. A yes/no question
 * takes the preset answer when one was given. A password comes either from a line of standard
 * input or from a line typed with echo turned off.
 */
#include "cli/terminal_prompter.h"

#include <string>
#include <termios.h>
#include <unistd.h>

namespace fotorake
{

TerminalPrompter::TerminalPrompter(std::istream& in, std::ostream& err, std::optional<bool> answer,
                                   bool passwordFromStdin, bool interactive)
    : in_(in), err_(err), answer_(answer), passwordFromStdin_(passwordFromStdin), interactive_(interactive)
{
}

void TerminalPrompter::ShowMessage(std::string_view text)
{
    err_ << text << '\n';
    lastMessage_ = text;
}

bool TerminalPrompter::AskYesNo(std::string_view question)
{
    if (answer_)
    {
        // The preset answer is still written next to the question, so the output shows what was
        // decided.
        err_ << question << ' ' << (*answer_ ? "Yes" : "No") << '\n';
        return *answer_;
    }
    if (!interactive_)
        return false;
    err_ << question << " [y/N] " << std::flush;
    std::string line;
    // End of input or a read error counts as No.
    if (!std::getline(in_, line))
        return false;
    // Only a line starting with y or Y is Yes; an empty line (just Enter) is No, as the [y/N]
    // default shows.
    return !line.empty() && (line[0] == 'y' || line[0] == 'Y');
}

std::optional<std::string> TerminalPrompter::AskPassword(std::string_view prompt)
{
    std::string line;
    // When the password is piped in, no prompt is printed, the terminal is not touched and the
    // line is taken as it is.
    if (passwordFromStdin_)
    {
        if (!std::getline(in_, line))
            return std::nullopt;
        return line;
    }
    if (!interactive_)
        return std::nullopt;
    err_ << prompt << ' ' << std::flush;
    // Keep the typed password off the screen.
    termios saved{};
    // tcgetattr fails when standard input is not a terminal; echo is then left alone and the line
    // is read as typed.
    const bool echoOff = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (echoOff)
    {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const bool read = static_cast<bool>(std::getline(in_, line));
    if (echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The Enter the user typed was not echoed, so a newline is written to end the prompt line.
    err_ << '\n';
    if (!read)
        return std::nullopt;
    return line;
}

} // namespace fotorake
