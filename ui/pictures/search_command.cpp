/*
 * Runs one picture search while a progress dialog is shown. The form's criteria and chosen profile
 * are read on the GUI thread first. RunOffGuiThread then calls SearchPictures over the library's
 * picture list, filling its search result list and reporting to the dialog through
 * SearchDialogProgress. The dialog is hidden once that call returns.
 */
#include "ui/pictures/search_command.h"

#include "library/picture_search.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "ui/app/run_off_gui_thread.h"
#include "ui/dialogs/dialog_progress.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/frame_services.h"
#include "ui/pictures/search_form.h"

namespace fotorake
{

bool SearchPicturesCommand(FrameServices& services, const SearchForm& form, QWidget* parent)
{
    // With no picture library there is nothing to search, so no dialog appears and the result is
    // false.
    if (services.pictures == nullptr)
        return false;
    ProgressDialog dialog(ProgressDialog::Searching(), parent);
    SearchDialogProgress progress(dialog);
    PictureLibrary& pictures = *services.pictures;
    const ProfileList& profiles = services.session.Profiles();
    const SearchCriteria criteria = form.Criteria();
    const std::optional<std::int32_t> profileId = form.ProfileId();
    // An empty optional from RunOffGuiThread counts as not finished, through value_or(false)
    // below.
    const auto finished = RunOffGuiThread(
        [&] {
            return SearchPictures(pictures.PictureList(), pictures.SearchResults(), criteria, profiles, profileId,
                                  progress);
        });
    dialog.hide();
    return finished.value_or(false);
}

} // namespace fotorake
