#pragma once

#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "model/project_session.h"
#include "platform/project_lock.h"

namespace fotorake
{

// The project a command works on: a project session over the command line's settings, prompter and
// profile file, which tells why a project could not be opened.
class CliProject
{
public:
    // With a picture database, it is opened and closed with the project.
    explicit CliProject(CliContext& context, ProjectPictureDatabase* pictures = nullptr);

    // Opens the project file for a command that changes the project, taking its lock so that no other
    // process changes it meanwhile; on failure tells why on standard error and returns false.
    [[nodiscard]] bool Open(const std::string& path);
    // Opens the project file for a command that only reads it: no lock is taken.
    [[nodiscard]] bool OpenForReading(const std::string& path);
    // Takes the open project's lock; false after telling who holds it or why it cannot be taken.
    [[nodiscard]] bool Lock();
    // Saves the project; false after "Save project failed." was shown.
    [[nodiscard]] bool Save();

    [[nodiscard]] ProjectSession& Session() { return session_; }
    [[nodiscard]] ProjectRecords& Project() { return session_.Project(); }

private:
    // Passes every question on and notes whether a password prompt went unanswered.
    class WatchingPrompter final : public Prompter
    {
    public:
        explicit WatchingPrompter(Prompter& inner) : inner_(inner) {}
        void ShowMessage(std::string_view text) override { inner_.ShowMessage(text); }
        [[nodiscard]] bool AskYesNo(std::string_view question) override { return inner_.AskYesNo(question); }
        [[nodiscard]] std::optional<std::string> AskPassword(std::string_view prompt) override;

        bool passwordMissing = false;

    private:
        Prompter& inner_;
    };

    CliContext& context_;
    WatchingPrompter prompter_;
    ProjectSession session_;
    ProjectLock lock_;
};

} // namespace fotorake
