#include "ui/pictures/search_view.h"

#include <QBoxLayout>

#include "model/project_session.h"
#include "ui/main/frame_services.h"
#include "ui/pictures/search_form.h"

namespace fotorake
{

SearchView::SearchView(FrameServices& services, QWidget* parent)
    : PicturesView(services, true, parent),
      form_(new SearchForm(services.session.Profiles(), services.settings, services.prompter, this))
{
    static_cast<QBoxLayout*>(layout())->insertWidget(0, form_);
    // Chosen, the tab hands the keys to the first criterion; the results take them after a search.
    setFocusProxy(form_->FirstField());
}

void SearchView::RefreshPictures()
{
    form_->ReloadProfiles();
    PicturesView::RefreshPictures();
}

} // namespace fotorake
