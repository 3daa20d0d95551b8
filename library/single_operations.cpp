/*
 * Carries out the operations on one picture: delete, copy, move, notes and check mark. Each starts
 * from LivePicture, which treats a missing or removed picture as NotFound, changes that copy of
 * the record and writes it back through WriteBack. Copy and move share PrepareTransfer. It finds
 * the picture, resolves its stored file inside the picture folder and asks the chooser for a
 * target, starting from ProposedPath and remembering the answer in the settings.
 */
#include "library/single_operations.h"

#include "library/copy_move_target.h"
#include "library/library_context.h"
#include "library/picture_files.h"
#include "model/picture_library.h"
#include "model/picture_record_list.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "platform/user_text.h"

namespace fotorake
{

namespace
{
std::optional<PictureRecord> LivePicture(LibraryContext& context, std::uint32_t pictureId)
{
    // The record comes back by value, so a caller's changes reach the list only through WriteBack.
    auto picture = context.pictures.PictureList().FindById(pictureId);
    if (!picture || picture->state == kPictureRemoved)
        return std::nullopt;
    return picture;
}

PictureOperationResult WriteBack(LibraryContext& context, PictureRecord& picture)
{
    // Only UpdatePicture reporting exactly one record written counts as success; any other count
    // is WriteFailed.
    return context.pictures.UpdatePicture(picture, nullptr) == 1 ? PictureOperationResult::Done
                                                                 : PictureOperationResult::WriteFailed;
}

// The chosen path of a copy or move, remembered by its folder; nullopt when the user cancelled.
std::optional<std::filesystem::path> ChooseFile(LibraryContext& context, const PictureRecord& picture,
                                                const FileChooser& chooseFile)
{
    const auto proposal = ProposedPath(context, FieldText(picture.fileName));
    // With no safe proposal the chooser gets an empty path, and an empty answer counts the same as
    // a cancel.
    auto chosen = chooseFile(proposal.value_or(std::filesystem::path()));
    if (!chosen || chosen->empty())
        return std::nullopt;
    StoreDefaultPath(context.settings, *chosen);
    // A folder that cannot be remembered does not stop the copy or move.
    static_cast<void>(context.settings.Flush());
    return chosen;
}

// A copy or move of one picture: the picture, its stored file and the file the user chose for it.
struct FileTransfer
{
    PictureRecord picture;
    std::filesystem::path source;
    std::filesystem::path target;
};

// Fills the transfer; why it cannot go ahead when it cannot.
std::optional<PictureOperationResult> PrepareTransfer(LibraryContext& context, std::uint32_t pictureId,
                                                      const FileChooser& chooseFile, FileTransfer& transfer)
{
    const auto picture = LivePicture(context, pictureId);
    if (!picture)
        return PictureOperationResult::NotFound;
    const auto source = StoredNameToPath(context.pictureFolder, picture->savedName);
    // The checks run in this order so that the user is asked for a target only for a live picture
    // whose stored file lies inside the picture folder.
    if (!source)
        return PictureOperationResult::Refused;
    const auto target = ChooseFile(context, *picture, chooseFile);
    if (!target)
        return PictureOperationResult::Declined;
    // An empty optional is the go-ahead, and the transfer is filled only on that path.
    transfer = {*picture, *source, *target};
    return std::nullopt;
}
} // namespace

std::optional<std::filesystem::path> ProposedPath(const LibraryContext& context, std::string_view fileName)
{
    if (!IsSafeFileName(fileName))
        return std::nullopt;
    const std::string remembered = LoadDefaultPath(context.settings);
    // Example: with nothing remembered and the fileName cat.jpg, the proposal is the picture
    // folder followed by cat.jpg.
    const std::filesystem::path folder = remembered.empty() ? context.pictureFolder : std::filesystem::path(remembered);
    return folder / std::string(fileName);
}

PictureOperationResult DeleteOne(LibraryContext& context, std::uint32_t pictureId)
{
    auto picture = LivePicture(context, pictureId);
    if (!picture)
        return PictureOperationResult::NotFound;
    if (!context.prompter.AskYesNo(user_text::kDeletePictureQuestion))
        return PictureOperationResult::Declined;
    const auto file = StoredNameToPath(context.pictureFolder, picture->savedName);
    const bool deleted = file && DeletePictureFile(*file);
    // The picture is marked removed whether the name was refused or the file stayed, so all three
    // outcomes share one write.
    picture->state = kPictureRemoved;
    const PictureOperationResult written = WriteBack(context, *picture);
    // A failed write is reported first. Otherwise the result is Refused for a name outside the
    // folder, then Done or FileFailed by whether the file went.
    if (written != PictureOperationResult::Done)
        return written;
    if (!file)
        return PictureOperationResult::Refused;
    return deleted ? PictureOperationResult::Done : PictureOperationResult::FileFailed;
}

PictureOperationResult CopyOne(LibraryContext& context, std::uint32_t pictureId, const FileChooser& chooseFile)
{
    FileTransfer transfer;
    if (const auto refused = PrepareTransfer(context, pictureId, chooseFile, transfer))
        return *refused;
    return CopyPictureFile(transfer.source, transfer.target) ? PictureOperationResult::Done
                                                             : PictureOperationResult::FileFailed;
}

PictureOperationResult MoveOne(LibraryContext& context, std::uint32_t pictureId, const FileChooser& chooseFile)
{
    FileTransfer transfer;
    if (const auto refused = PrepareTransfer(context, pictureId, chooseFile, transfer))
        return *refused;
    if (!MovePictureFile(transfer.source, transfer.target))
        return PictureOperationResult::FileFailed;
    // The record changes only after the file has moved, so a failed move leaves the picture live
    // with its file in place.
    transfer.picture.state = kPictureRemoved;
    return WriteBack(context, transfer.picture);
}

PictureOperationResult SetPictureNotes(LibraryContext& context, std::uint32_t pictureId, std::string_view notes)
{
    auto picture = LivePicture(context, pictureId);
    if (!picture)
        return PictureOperationResult::NotFound;
    CopyToField(picture->notes, notes);
    return WriteBack(context, *picture);
}

PictureOperationResult SetPictureChecked(LibraryContext& context, std::uint32_t pictureId, bool checked)
{
    auto picture = LivePicture(context, pictureId);
    if (!picture)
        return PictureOperationResult::NotFound;
    // Whatever live state the picture had is overwritten with one of these two.
    picture->state = checked ? kPictureChecked : kPictureNormal;
    return WriteBack(context, *picture);
}

PictureOperationResult ToggleChecked(LibraryContext& context, std::uint32_t pictureId)
{
    const auto picture = LivePicture(context, pictureId);
    if (!picture)
        return PictureOperationResult::NotFound;
    // Checked becomes normal and any other live state becomes checked; SetPictureChecked looks the
    // picture up again.
    return SetPictureChecked(context, pictureId, picture->state != kPictureChecked);
}

} // namespace fotorake
