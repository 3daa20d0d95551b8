#include "ui/thumb_view_source.h"

#include "ui/thumb_view.h"

ThumbViewSource::ThumbViewSource(CThumbView* view) : QObject(view), view_(view) {}

// At either end of the list the view stays where it is, and so does the viewer.
void ThumbViewSource::ShowNextPicture()
{
    static_cast<void>(view_->NextPicture());
}

void ThumbViewSource::ShowPreviousPicture()
{
    static_cast<void>(view_->PreviousPicture());
}
