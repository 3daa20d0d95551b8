/*
 * Runs a picture search from the frame. The option dialog collects criteria and a profile from the
 * session's profile list. SearchPictures then fills the open pictures' search results, with a
 * progress dialog reporting through an adapter.
 */
#include "ui/search_command.h"

#include "library/picture_search.h"
#include "model/picture_base.h"
#include "model/project_session.h"
#include "ui/dialog_progress.h"
#include "ui/frame_services.h"
#include "ui/search_option.h"

bool SearchPicturesCommand(FrameServices& services, QWidget* parent)
{
    if (services.pictures == nullptr)
        return false;
    const CProfileList& profiles = services.session.Profiles();
    CSearchOption options(profiles, services.settings, services.prompter, parent);
    if (options.exec() != QDialog::Accepted)
        return false;
    CProgressDlg dialog(CProgressDlg::Searching(), parent);
    SearchDialogProgress progress(dialog);
    // Whatever SearchPictures reports is the command's result; the progress dialog is hidden first
    // either way.
    const bool finished = SearchPictures(services.pictures->PictureList(), services.pictures->SearchResults(),
                                         options.Criteria(), profiles, options.ProfileId(), progress);
    dialog.hide();
    return finished;
}
