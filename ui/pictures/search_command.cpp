#include "ui/pictures/search_command.h"

#include "library/picture_search.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "ui/app/run_off_gui_thread.h"
#include "ui/dialogs/dialog_progress.h"
#include "ui/dialogs/search_criteria_dialog.h"
#include "ui/main/frame_services.h"

bool SearchPicturesCommand(FrameServices& services, QWidget* parent)
{
    if (services.pictures == nullptr)
        return false;
    const ProfileList& profiles = services.session.Profiles();
    SearchCriteriaDialog options(profiles, services.settings, services.prompter, parent);
    if (options.exec() != QDialog::Accepted)
        return false;
    ProgressDialog dialog(ProgressDialog::Searching(), parent);
    SearchDialogProgress progress(dialog);
    PictureLibrary& pictures = *services.pictures;
    const SearchCriteria criteria = options.Criteria();
    const std::optional<std::int32_t> profileId = options.ProfileId();
    const auto finished = RunOffGuiThread(
        [&] {
            return SearchPictures(pictures.PictureList(), pictures.SearchResults(), criteria, profiles, profileId,
                                  progress);
        });
    dialog.hide();
    return finished.value_or(false);
}
