/*
 * Sets up what the picture library commands share. Construction loads the system options into the
 * picture database. A successful open then builds the library context over the database, the
 * picture folder, the line prompter, the progress line and the settings. LinePrompter ends the
 * progress line before handing each message or question on.
 */
#include "cli/cli_library.h"

#include <unistd.h>

#include "model/system_options.h"

namespace fotorake
{

bool ShowsProgress(const CliContext& context)
{
    return !context.quiet && isatty(STDERR_FILENO) != 0;
}

CliLibrary::CliLibrary(CliContext& context)
    : context_(context), project_(context, &pictures_), progress_(*context.err, ShowsProgress(context), interrupts_),
      prompter_(*context.prompter, progress_)
{
    SystemOptions options;
    // A failed read is ignored, so the database gets whatever the options hold.
    static_cast<void>(options.ReadSysOptions(*context.settings));
    pictures_.UseOptions(options);
}

void CliLibrary::LinePrompter::ShowMessage(std::string_view text)
{
    progress_.End();
    inner_.ShowMessage(text);
}

bool CliLibrary::LinePrompter::AskYesNo(std::string_view question)
{
    progress_.End();
    return inner_.AskYesNo(question);
}

std::optional<std::string> CliLibrary::LinePrompter::AskPassword(std::string_view prompt)
{
    progress_.End();
    return inner_.AskPassword(prompt);
}

bool CliLibrary::Open(const std::string& path)
{
    // The lock is tried only after the open succeeded.
    return OpenForReading(path) && project_.Lock();
}

bool CliLibrary::OpenForReading(const std::string& path)
{
    if (!project_.OpenForReading(path))
        return false;
    // The context is made only here, after a successful open; Library() dereferences it and needs
    // an open first.
    library_.emplace(
        LibraryContext{pictures_, project_.Session().PictureFolder(), prompter_, progress_, *context_.settings});
    return true;
}

} // namespace fotorake
