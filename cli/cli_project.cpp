/*
 * Opens projects for commands and turns each failure into a message. The session asks its
 * questions through WatchingPrompter, which notes an unanswered password prompt so that a failed
 * open can be put down to the missing password. Open is OpenForReading followed by Lock. Lock
 * turns the lock's result into a message through the context's Fail.
 */
#include "cli/cli_project.h"

namespace fotorake
{

std::optional<std::string> CliProject::WatchingPrompter::AskPassword(std::string_view prompt)
{
    auto password = inner_.AskPassword(prompt);
    // Each prompt overwrites the flag, so only the latest password prompt counts.
    passwordMissing = !password.has_value();
    return password;
}

CliProject::CliProject(CliContext& context, ProjectPictureDatabase* pictures)
    : context_(context), prompter_(*context.prompter),
      session_(*context.settings, prompter_, context.profileFile, pictures)
{
}

bool CliProject::Open(const std::string& path)
{
    return OpenForReading(path) && Lock();
}

bool CliProject::Lock()
{
    switch (lock_.Acquire(session_.PictureFolder()))
    {
    case ProjectLock::Result::Acquired:
        return true;
    // The message names the holder's process and, when known, its name.
    case ProjectLock::Result::Held:
        (void)context_.Fail("The project " + session_.Project().FilePath().string() + " is in use by process " +
                            std::to_string(lock_.HolderPid()) +
                            (lock_.HolderName().empty() ? "" : " (" + lock_.HolderName() + ")") +
                            "; it takes one run or change at a time.");
        return false;
    case ProjectLock::Result::Failed:
        // Falls out of the switch to the general message that carries the lock's own error text.
        break;
    }
    (void)context_.Fail("Can't lock the project " + session_.Project().FilePath().string() +
                        " for changes: " + lock_.Error());
    return false;
}

bool CliProject::OpenForReading(const std::string& path)
{
    // Cleared before every open, so a prompt left unanswered by an earlier open does not colour
    // this one's message.
    prompter_.passwordMissing = false;
    if (session_.OpenProject(path))
        return true;
    std::string reason;
    switch (session_.Project().LastError())
    {
    case StoreError::OpenFailed:
        reason = "Can't open project file " + path + " for reading and writing.";
        break;
    case StoreError::BadMagic:
    case StoreError::BadHeaderSizes:
    case StoreError::ShortHeader:
        reason = path + " is not a Fotorake project file.";
        break;
    case StoreError::OutOfMemory:
        reason = "Sorry, memory is low.";
        break;
    default:
        // Other errors are put down to a password only when a password prompt went unanswered
        // during this open.
        reason = prompter_.passwordMissing
                     ? "The project " + path + " has a password; give it on the terminal or with --password-stdin."
                     : "Can't open project " + path + ": it holds no task record or its picture folder can't be made.";
        break;
    }
    (void)context_.Fail(reason);
    return false;
}

bool CliProject::Save()
{
    // Only kSaved counts as success.
    return session_.Save(nullptr) == ProjectSession::kSaved;
}

} // namespace fotorake
