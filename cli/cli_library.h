#pragma once

#include <optional>
#include <string>

#include "cli/cli_project.h"
#include "cli/interrupt_counter.h"
#include "cli/terminal_progress.h"
#include "library/library_context.h"
#include "model/picture_library.h"

namespace fotorake
{

// What the picture library commands share: the project opened with its picture database, a progress line
// that Ctrl-C cancels, and the library context over them. Ctrl-C stays counted, never ends the program,
// while one lives.
class CliLibrary
{
public:
    explicit CliLibrary(CliContext& context);

    // Opens the project for a command that changes it (its lock taken); false after telling why.
    [[nodiscard]] bool Open(const std::string& path);
    // Opens the project for a command that only reads it.
    [[nodiscard]] bool OpenForReading(const std::string& path);

    [[nodiscard]] CliProject& Project() { return project_; }
    [[nodiscard]] PictureLibrary& Pictures() { return pictures_; }
    [[nodiscard]] const InterruptCounter& Interrupts() const { return interrupts_; }
    [[nodiscard]] LibraryContext& Library() { return *library_; }
    [[nodiscard]] TerminalProgress& Progress() { return progress_; }

private:
    // Ends the progress line before a message or question, so that each starts on its own line.
    class LinePrompter final : public Prompter
    {
    public:
        LinePrompter(Prompter& inner, TerminalProgress& progress) : inner_(inner), progress_(progress) {}
        void ShowMessage(std::string_view text) override;
        [[nodiscard]] bool AskYesNo(std::string_view question) override;
        [[nodiscard]] std::optional<std::string> AskPassword(std::string_view prompt) override;

    private:
        Prompter& inner_;
        TerminalProgress& progress_;
    };

    CliContext& context_;
    PictureLibrary pictures_;
    CliProject project_;
    InterruptCounter interrupts_;
    TerminalProgress progress_;
    LinePrompter prompter_;
    std::optional<LibraryContext> library_;
};

// True when the command line shows progress: standard error is a terminal and --quiet was not given.
[[nodiscard]] bool ShowsProgress(const CliContext& context);

} // namespace fotorake
