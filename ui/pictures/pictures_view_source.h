#pragma once

#include <QObject>

#include "ui/viewer/viewer_source.h"

class PicturesView;

// A picture view as the viewer's source: Page Down and Page Up select the view's next or previous picture,
// across its pages, and the view hands the picture back through its current-picture signal. Owned by the view.
class PicturesViewSource final : public QObject, public ViewerSource
{
    Q_OBJECT
public:
    explicit PicturesViewSource(PicturesView* view);

    void ShowNextPicture() override;
    void ShowPreviousPicture() override;

private:
    PicturesView* view_;
};
