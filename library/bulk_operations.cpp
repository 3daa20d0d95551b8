/*
 * Runs the bulk picture commands over one task's range of the picture list: checking, unchecking,
 * inverting, deleting, copying and moving checked pictures, and deleting every picture of a task.
 * Each public command asks its questions first. It then hands a per-picture lambda to
 * ForEachPicture, which walks the range with progress and Cancel while the lambda changes state,
 * touches files and tallies into one BulkResult. Changed records go back to the database through
 * WriteBack, and Finish shows the tallied message only when the walk ran. Copy and move get their
 * folder from ChooseFolder, which remembers it in the settings before any file is touched.
 */
#include "library/bulk_operations.h"

#include "library/copy_move_target.h"
#include "library/library_context.h"
#include "library/picture_files.h"
#include "model/picture_library.h"
#include "model/picture_record_list.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "platform/stored_name.h"
#include "platform/user_text.h"

namespace fotorake
{

namespace
{
// Success is an update that reports exactly one record changed; any other count is taken as a
// failure and tallied as failed by the callers.
bool WriteBack(LibraryContext& context, PictureRecord& picture)
{
    return context.pictures.UpdatePicture(picture, nullptr) == 1;
}

// Runs `act` on every picture of the task's range that is not removed, with progress and Cancel. Nothing
// runs, and the user is told so, when the task has no pictures.
template <typename Act>
BulkResult ForEachPicture(LibraryContext& context, std::int32_t taskId, std::string_view caption, bool tellWhenEmpty,
                          const Act& act)
{
    BulkResult result;
    PictureRecordList& list = context.pictures.PictureList();
    // The task is selected first; the visible count read next is the total the progress bar is
    // started with.
    list.SelectTask(taskId);
    const std::size_t visible = list.VisibleCount();
    const PictureRecordList::Range range = list.TaskRange(taskId);
    // Nothing visible or an empty range returns with ran still false, so Finish shows no result
    // message afterwards.
    if (visible == 0 || range.Empty())
    {
        if (tellWhenEmpty)
            context.prompter.ShowMessage(user_text::kNoPicturesInTask);
        return result;
    }
    result.ran = true;
    context.progress.Begin(caption, static_cast<std::int64_t>(visible));
    std::int64_t steps = 0;
    // Positions run from range.first up to but not including range.end; a position the list cannot
    // return ends the walk rather than being skipped.
    for (std::size_t position = range.first; position < range.end; ++position)
    {
        std::optional<PictureRecord> picture = list.At(position);
        if (!picture)
            break;
        // Removed pictures are passed over without a progress step, so steps counts only the
        // pictures handed to act.
        if (picture->state == kPictureRemoved)
            continue;
        act(*picture, result);
        context.progress.Advance(++steps);
        // Cancel is checked only after a picture is finished, so the picture in hand is completed
        // and tallied before the loop stops, and result keeps the counts gathered so far.
        if (context.progress.IsCancelled())
        {
            result.cancelled = true;
            break;
        }
    }
    return result;
}

// Sets a picture's state from one value to another; counted when it was written back.
BulkResult ChangeState(LibraryContext& context, std::int32_t taskId, std::string_view caption, std::uint8_t from,
                       std::uint8_t to)
{
    return ForEachPicture(context, taskId, caption, true,
                          [&](PictureRecord& picture, BulkResult& result)
                          {
                              // Only pictures in the from state change; for CheckAll a picture
                              // that is already checked is left alone and counted nowhere.
                              if (picture.state != from)
                                  return;
                              picture.state = to;
                              // The state is changed on the record copy returned by At, and it
                              // counts as done only when the database accepts it; otherwise it
                              // goes to failed.
                              ++(WriteBack(context, picture) ? result.count : result.failed);
                          });
}

BulkResult Finish(LibraryContext& context, BulkResult result, std::string message)
{
    // Callers build the message even when nothing ran, but it is stored and shown only after a
    // walk, so a No, a cancelled chooser or an empty task leaves message empty.
    if (result.ran)
    {
        result.message = std::move(message);
        context.prompter.ShowMessage(result.message);
    }
    return result;
}

std::string Count(std::int64_t count)
{
    return std::to_string(count);
}

// The chosen folder with its trailing separator, remembered at once; nullopt when the user cancelled.
std::optional<std::string> ChooseFolder(LibraryContext& context, const FolderChooser& chooseFolder)
{
    // The chooser starts in the remembered folder, which is empty when none was stored yet.
    const auto chosen = chooseFolder(LoadDefaultPath(context.settings));
    if (!chosen)
        return std::nullopt;
    std::string folder = chosen->string();
    // The separator is needed because StoreDefaultPath keeps only the text up to the last '/':
    // /home/u/pics would be remembered as /home/u/, while /home/u/pics/ is kept whole. The same
    // form appears in the result message.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    StoreDefaultPath(context.settings, folder);
    // A folder that cannot be remembered does not stop the copy or move.
    static_cast<void>(context.settings.Flush());
    return folder;
}

// The picture file and its target in the folder, or nullopt when a name from the database is refused.
std::optional<std::pair<std::filesystem::path, std::filesystem::path>>
SourceAndTarget(const LibraryContext& context, const PictureRecord& picture, const std::string& folder)
{
    // Both names come from the database, so either conversion may refuse; a refused picture is
    // left untouched on disk and the caller counts it as failed.
    auto source = StoredNameToPath(context.pictureFolder, picture.savedName);
    auto target = TargetPath(folder, picture.fileName, picture.savedName);
    if (!source || !target)
        return std::nullopt;
    return std::make_pair(std::move(*source), std::move(*target));
}
} // namespace

BulkResult CheckAll(LibraryContext& context, std::int32_t taskId)
{
    BulkResult result = ChangeState(context, taskId, "Searching picture for check...", kPictureNormal, kPictureChecked);
    return Finish(context, result, "Checked " + Count(result.count) + " items.");
}

BulkResult UncheckAll(LibraryContext& context, std::int32_t taskId)
{
    BulkResult result =
        ChangeState(context, taskId, "Searching picture for uncheck...", kPictureChecked, kPictureNormal);
    return Finish(context, result, "Unchecked " + Count(result.count) + " items.");
}

BulkResult InvertChecked(LibraryContext& context, std::int32_t taskId)
{
    BulkResult result = ForEachPicture(context, taskId, "Searching picture for invert check...", true,
                                       [&](PictureRecord& picture, BulkResult& counts)
                                       {
                                           // Every picture that is not normal becomes normal and
                                           // is counted as unchecked; removed pictures never get
                                           // here because ForEachPicture skips them.
                                           const bool checking = picture.state == kPictureNormal;
                                           picture.state = checking ? kPictureChecked : kPictureNormal;
                                           if (!WriteBack(context, picture))
                                               ++counts.failed;
                                           else
                                               ++(checking ? counts.count : counts.unchecked);
                                       });
    return Finish(context, result,
                  "Checked " + Count(result.count) + " items and Unchecked " + Count(result.unchecked) + " items.");
}

BulkResult DeleteChecked(LibraryContext& context, std::int32_t taskId)
{
    // A No returns an empty result with ran false, so there is no progress, no message and no
    // change.
    if (!context.prompter.AskYesNo(user_text::kDeletePicturesQuestion))
        return {};
    BulkResult result = ForEachPicture(context, taskId, "Searching picture for delete...", true,
                                       [&](PictureRecord& picture, BulkResult& counts)
                                       {
                                           if (picture.state != kPictureChecked)
                                               return;
                                           // The file is deleted before the record is marked
                                           // removed, so a picture whose file stays on disk keeps
                                           // its state and can be deleted again later.
                                           const auto file = StoredNameToPath(context.pictureFolder, picture.savedName);
                                           if (!file || !DeletePictureFile(*file))
                                           {
                                               ++counts.failed;
                                               return;
                                           }
                                           picture.state = kPictureRemoved;
                                           // When the file is gone but the record cannot be
                                           // written, the picture is still counted as failed.
                                           ++(WriteBack(context, picture) ? counts.count : counts.failed);
                                       });
    return Finish(context, result, "Deleted " + Count(result.count) + " items.");
}

BulkResult CopyChecked(LibraryContext& context, std::int32_t taskId, const FolderChooser& chooseFolder)
{
    const auto folder = ChooseFolder(context, chooseFolder);
    if (!folder)
        return {};
    BulkResult result =
        ForEachPicture(context, taskId, "Searching picture for copy...", true,
                       [&](const PictureRecord& picture, BulkResult& counts)
                       {
                           if (picture.state != kPictureChecked)
                               return;
                           const auto files = SourceAndTarget(context, picture, *folder);
                           ++(files && CopyPictureFile(files->first, files->second) ? counts.count : counts.failed);
                       });
    return Finish(context, result, "Copy " + Count(result.count) + " pictures to " + *folder + ".");
}

BulkResult MoveChecked(LibraryContext& context, std::int32_t taskId, const FolderChooser& chooseFolder)
{
    const auto folder = ChooseFolder(context, chooseFolder);
    // ChooseFolder has already remembered the folder, so answering No still keeps it as the next
    // starting folder.
    if (!folder || !context.prompter.AskYesNo(user_text::kMovePicturesQuestion))
        return {};
    BulkResult result = ForEachPicture(context, taskId, "Searching picture for move...", true,
                                       [&](PictureRecord& picture, BulkResult& counts)
                                       {
                                           if (picture.state != kPictureChecked)
                                               return;
                                           const auto files = SourceAndTarget(context, picture, *folder);
                                           if (!files || !MovePictureFile(files->first, files->second))
                                           {
                                               ++counts.failed;
                                               return;
                                           }
                                           // Only a picture whose file was moved is marked
                                           // removed, in the same file-then-record order as
                                           // deleting.
                                           picture.state = kPictureRemoved;
                                           ++(WriteBack(context, picture) ? counts.count : counts.failed);
                                       });
    return Finish(context, result, "Move " + Count(result.count) + " pictures to " + *folder + ".");
}

bool DeleteTaskPictures(LibraryContext& context, std::int32_t taskId)
{
    // Every picture of the task is deleted whatever its state, and tellWhenEmpty is false, so an
    // empty task passes without a message.
    const BulkResult result = ForEachPicture(context, taskId, "Deleting picture of this task...", false,
                                             [&](PictureRecord& picture, BulkResult& counts)
                                             {
                                                 const auto file =
                                                     StoredNameToPath(context.pictureFolder, picture.savedName);
                                                 if (!file || !DeletePictureFile(*file))
                                                 {
                                                     ++counts.failed;
                                                     return;
                                                 }
                                                 picture.state = kPictureRemoved;
                                                 ++(WriteBack(context, picture) ? counts.count : counts.failed);
                                             });
    // Files that could not be deleted do not stop the task's removal; only Cancel does, and an
    // empty task returns true.
    return !result.cancelled;
}

} // namespace fotorake
