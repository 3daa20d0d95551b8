#pragma once

#include <QObject>

#include "ui/viewer_source.h"

class CThumbView;

// A picture view as the viewer's source: Page Down and Page Up select the view's next or previous picture,
// across its pages, and the view hands the picture back through its current-picture signal. Owned by the view.
class ThumbViewSource final : public QObject, public ViewerSource
{
    Q_OBJECT
public:
    explicit ThumbViewSource(CThumbView* view);

    void ShowNextPicture() override;
    void ShowPreviousPicture() override;

private:
    CThumbView* view_;
};
