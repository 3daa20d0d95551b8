#include "ui/pictures/search_command.h"

#include "library/picture_search.h"
#include "model/picture_library.h"
#include "model/project_session.h"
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
    const bool finished = SearchPictures(services.pictures->PictureList(), services.pictures->SearchResults(),
                                         options.Criteria(), profiles, options.ProfileId(), progress);
    dialog.hide();
    return finished;
}
