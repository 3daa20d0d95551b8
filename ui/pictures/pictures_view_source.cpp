#include "ui/pictures/pictures_view_source.h"

#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/pictures_view.h"

namespace fotorake
{

PicturesViewSource::PicturesViewSource(PicturesView* view) : QObject(view), view_(view) {}

// At either end of the list the view stays where it is, and so does the viewer.
void PicturesViewSource::ShowNextPicture()
{
    static_cast<void>(view_->NextPicture());
}

void PicturesViewSource::ShowPreviousPicture()
{
    static_cast<void>(view_->PreviousPicture());
}

void PicturesViewSource::ShowFirstPicture()
{
    view_->FirstPicture();
}

void PicturesViewSource::ShowLastPicture()
{
    view_->LastPicture();
}

std::optional<PictureRecord> PicturesViewSource::CurrentPicture() const
{
    return view_->CurrentPicture();
}

ViewerSource::Place PicturesViewSource::CurrentPlace() const
{
    const int row = view_->List()->SelectedRow();
    if (row < 0)
        return {};
    return {(view_->CurrentPage() - 1) * view_->PerPage() + row + 1, view_->PictureCount()};
}

} // namespace fotorake
