/*
 * Deletes, copies or moves one picture's file, and sets a picture's notes, from the command line.
 * The three file commands share ActOnPicture, which reads PROJECT.FRP, PICTURE_ID and, except for
 * delete, an optional DEST. It opens the library and hands the copy or move operation a chooser
 * callback. Destination turns DEST into the target path, and Report turns each operation result
 * into an exit code and message.
 */
#include <filesystem>
#include <ostream>

#include "cli/cli_library.h"
#include "cli/commands.h"
#include "cli/library_args.h"
#include "library/single_operations.h"
#include "model/picture_library.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
enum class FileAction
{
    Delete,
    Copy,
    Move,
};

// Done is success and Declined is a cancel without a message; WriteFailed, and any value outside
// the listed cases, falls through to the database message.
int Report(CliContext& context, PictureOperationResult result, std::uint32_t id)
{
    switch (result)
    {
    case PictureOperationResult::Done:
        return kExitOk;
    case PictureOperationResult::NotFound:
        return context.Fail("No picture with id " + std::to_string(id) + ".");
    case PictureOperationResult::Declined:
        return kExitCancelled;
    case PictureOperationResult::Refused:
        return context.Fail("The picture's stored name is not one of this program's; its file was left alone.");
    case PictureOperationResult::FileFailed:
        return context.Fail("The picture file could not be moved, copied or deleted.");
    case PictureOperationResult::WriteFailed:
        break;
    }
    return context.Fail("Can't write the picture database.");
}

// The path DEST names: a folder gets the picture's file name, anything else is the file's path. Without
// DEST, the proposed path. nullopt when the picture's file name can't be used as a name in a folder.
std::optional<std::filesystem::path> Destination(const std::optional<std::string>& dest,
                                                 const std::filesystem::path& proposal, std::string_view fileName)
{
    if (!dest)
        return proposal.empty() ? std::nullopt : std::optional(proposal);
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(*dest, error);
    if (std::filesystem::is_directory(path, error))
    {
        // The file name comes from the picture database rather than from the user, so it is
        // checked before it is joined onto the folder.
        if (!IsSafeFileName(fileName))
            return std::nullopt;
        path /= std::string(fileName);
    }
    return path;
}

int ActOnPicture(CliContext& context, Args& args, FileAction action)
{
    const auto file = args.TakePositional();
    const auto idText = args.TakePositional();
    // Delete takes no DEST, so for delete a third positional stays in args and is reported as
    // leftover.
    const auto dest = action == FileAction::Delete ? std::nullopt : args.TakePositional();
    if (const auto leftover = args.Leftover(); !leftover.empty() || !file || !idText)
        return context.Usage(leftover.empty() ? "the command needs PROJECT.FRP and PICTURE_ID" : leftover);
    const auto id = PictureIdFrom(*idText);
    if (!id)
        return context.Usage("PICTURE_ID takes a picture id, got " + *idText);
    CliLibrary library(context);
    if (!library.Open(*file))
        return kExitFailed;
    if (action == FileAction::Delete)
        return Report(context, DeleteOne(library.Library(), *id), *id);

    const auto picture = library.Pictures().PictureList().FindById(*id);
    // An unknown id leaves the name empty instead of failing here; looking up the id is left to
    // CopyOne or MoveOne.
    const std::string_view fileName = picture ? FieldText(picture->fileName) : std::string_view();
    bool unusableName = false;
    // The copy or move operation calls this with its proposed path. Returning nullopt declines,
    // and unusableName records when the decline came from a bad file name, so that case gets its
    // own message.
    const FileChooser chooseFile = [&](const std::filesystem::path& proposal) -> std::optional<std::filesystem::path>
    {
        auto path = Destination(dest, proposal, fileName);
        if (!path)
        {
            unusableName = true;
            return std::nullopt;
        }
        // As the save dialog does, a copy asks before it replaces a file.
        std::error_code error;
        // Only a copy asks before it replaces an existing target; a move takes the chosen path as
        // it is.
        if (action == FileAction::Copy && std::filesystem::exists(*path, error) &&
            !library.Library().prompter.AskYesNo(path->string() + " already exists.\nDo you want to replace it?"))
            return std::nullopt;
        return path;
    };
    const PictureOperationResult result = action == FileAction::Copy ? CopyOne(library.Library(), *id, chooseFile)
                                                                     : MoveOne(library.Library(), *id, chooseFile);
    // This is checked before Report, so a chooser that declined for an unusable name gives this
    // message rather than the message for the operation's result.
    if (unusableName)
        return context.Fail("The picture's file name can't name a file in a folder; give DEST as a file path.");
    return Report(context, result, *id);
}
} // namespace

int RunDelete(CliContext& context, Args& args)
{
    return ActOnPicture(context, args, FileAction::Delete);
}

int RunCopy(CliContext& context, Args& args)
{
    return ActOnPicture(context, args, FileAction::Copy);
}

int RunMove(CliContext& context, Args& args)
{
    return ActOnPicture(context, args, FileAction::Move);
}

// Sets a picture's notes to TEXT. PROJECT.FRP, PICTURE_ID and TEXT are all required, and the
// result goes through the same Report mapping as the file commands.
int RunNotes(CliContext& context, Args& args)
{
    const auto file = args.TakePositional();
    const auto idText = args.TakePositional();
    const auto text = args.TakePositional();
    if (const auto leftover = args.Leftover(); !leftover.empty() || !file || !idText || !text)
        return context.Usage(leftover.empty() ? "notes needs PROJECT.FRP, PICTURE_ID and TEXT" : leftover);
    const auto id = PictureIdFrom(*idText);
    if (!id)
        return context.Usage("PICTURE_ID takes a picture id, got " + *idText);
    CliLibrary library(context);
    if (!library.Open(*file))
        return kExitFailed;
    return Report(context, SetPictureNotes(library.Library(), *id, *text), *id);
}

} // namespace fotorake
