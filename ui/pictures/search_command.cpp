#include "ui/pictures/search_command.h"

#include "library/picture_search.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "ui/dialogs/dialog_progress.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/frame_services.h"
#include "ui/pictures/search_form.h"

bool SearchPicturesCommand(FrameServices& services, const SearchForm& form, QWidget* parent)
{
    if (services.pictures == nullptr)
        return false;
    ProgressDialog dialog(ProgressDialog::Searching(), parent);
    SearchDialogProgress progress(dialog);
    const bool finished = SearchPictures(services.pictures->PictureList(), services.pictures->SearchResults(),
                                         form.Criteria(), services.session.Profiles(), form.ProfileId(), progress);
    dialog.hide();
    return finished;
}
