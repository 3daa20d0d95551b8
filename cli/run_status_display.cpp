/*
 * Keeps a block of lines in place on a terminal with ANSI escapes. It remembers how many lines it
 * last drew, moves the cursor back to the first of them, and overwrites or erases them. Draw and
 * Clear both start from ToFirstLine, so linesShown_ must match what is on screen.
 */
#include "cli/run_status_display.h"

#include "platform/text_field.h"

namespace fotorake
{

RunStatusDisplay::RunStatusDisplay(std::ostream& out, bool perConnection) : out_(out), perConnection_(perConnection) {}

void RunStatusDisplay::ToFirstLine()
{
    out_ << '\r';
    // "\x1b[nA" moves the cursor up n lines. After three lines the cursor sits on the third, so it
    // moves up 2.
    if (linesShown_ > 1)
        out_ << "\x1b[" << (linesShown_ - 1) << 'A';
}

void RunStatusDisplay::Draw(const std::string& status, const std::vector<std::string>& connections, std::size_t columns)
{
    std::vector<std::string> lines{status};
    if (perConnection_)
    {
        // Lines longer than the terminal would wrap and spoil the redrawing in place.
        for (std::size_t i = 0; i < connections.size(); ++i)
        {
            const std::string line = std::to_string(i + 1) + ": " + connections[i];
            lines.push_back(line.substr(0, Utf8CutLength(line, columns)));
        }
    }
    ToFirstLine();
    for (std::size_t i = 0; i < lines.size(); ++i)
        out_ << "\x1b[2K" << lines[i] << (i + 1 < lines.size() ? "\n" : "");
    out_ << std::flush;
    linesShown_ = static_cast<int>(lines.size());
}

void RunStatusDisplay::Clear()
{
    if (linesShown_ == 0)
        return;
    ToFirstLine();
    // "\x1b[J" erases from the first line to the end of the screen.
    out_ << "\x1b[J" << std::flush;
    linesShown_ = 0;
}

} // namespace fotorake
