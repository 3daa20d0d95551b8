/*
 * Implements the check, uncheck and invert commands, each opening the project's library through
 * OpenLibraryTarget. Listed picture ids are marked one at a time with the single-picture
 * operations, stopping at the first failure. Without ids, one bulk operation runs over the target
 * task, and BulkExitStatus turns its result into the exit status.
 */
#include <ostream>

#include "cli/cli_library.h"
#include "cli/commands.h"
#include "cli/library_command.h"
#include "library/bulk_operations.h"
#include "library/single_operations.h"

namespace fotorake
{

namespace
{
enum class Marking
{
    Check,
    Uncheck,
    Invert,
};

// Marks the listed pictures one by one and tells the counts as the bulk commands do.
int MarkPictures(CliContext& context, CliLibrary& library, const std::vector<std::uint32_t>& ids, Marking marking)
{
    LibraryContext& operations = library.Library();
    std::int64_t checked = 0;
    std::int64_t unchecked = 0;
    for (const std::uint32_t id : ids)
    {
        // The state is read before the change so that an inverted picture can be counted by what
        // it became; this lookup is read below only for Invert, after the toggle reported Done.
        const auto before = library.Pictures().PictureList().FindById(id);
        PictureOperationResult result = PictureOperationResult::NotFound;
        if (marking == Marking::Invert)
            result = ToggleChecked(operations, id);
        else
            result = SetPictureChecked(operations, id, marking == Marking::Check);
        // A failure ends the command at once: pictures earlier in the list stay marked and no
        // count message is shown.
        if (result == PictureOperationResult::NotFound)
            return context.Fail("No picture with id " + std::to_string(id) + ".");
        if (result != PictureOperationResult::Done)
            return context.Fail("Can't write the picture database.");
        // Check counts every picture as checked and Uncheck every one as unchecked, while Invert
        // goes by the state before the toggle, so a picture that was checked is counted as
        // unchecked.
        const bool nowChecked =
            marking == Marking::Check || (marking == Marking::Invert && before->state != kPictureChecked);
        ++(nowChecked ? checked : unchecked);
    }
    std::string message;
    if (marking == Marking::Check)
        message = "Checked " + std::to_string(checked) + " items.";
    else if (marking == Marking::Uncheck)
        message = "Unchecked " + std::to_string(unchecked) + " items.";
    else
        message =
            "Checked " + std::to_string(checked) + " items and Unchecked " + std::to_string(unchecked) + " items.";
    operations.prompter.ShowMessage(message);
    return kExitOk;
}

int Mark(CliContext& context, Args& args, Marking marking)
{
    int status = kExitOk;
    CliLibrary library(context);
    const auto target = OpenLibraryTarget(context, args, true, library, status);
    if (!target)
        return status;
    if (!target->pictureIds.empty())
        return MarkPictures(context, library, target->pictureIds, marking);
    // Without ids the whole target task is marked in one bulk operation; Invert leaves the switch
    // and runs the last call.
    switch (marking)
    {
    case Marking::Check:
        return BulkExitStatus(CheckAll(library.Library(), target->taskId));
    case Marking::Uncheck:
        return BulkExitStatus(UncheckAll(library.Library(), target->taskId));
    case Marking::Invert:
        break;
    }
    return BulkExitStatus(InvertChecked(library.Library(), target->taskId));
}
} // namespace

int RunCheck(CliContext& context, Args& args)
{
    return Mark(context, args, Marking::Check);
}

int RunUncheck(CliContext& context, Args& args)
{
    return Mark(context, args, Marking::Uncheck);
}

int RunInvert(CliContext& context, Args& args)
{
    return Mark(context, args, Marking::Invert);
}

} // namespace fotorake
