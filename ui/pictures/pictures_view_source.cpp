#include "ui/pictures/pictures_view_source.h"

#include "ui/pictures/pictures_view.h"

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
