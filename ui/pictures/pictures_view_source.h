#pragma once

#include <QObject>

#include "ui/viewer/viewer_source.h"

namespace fotorake
{

class PicturesView;

// A picture view as the viewer's source: the paging keys select the view's next, previous, first or last
// picture, across its pages, and the view hands the picture back through its current-picture signal.
// Owned by the view.
class PicturesViewSource final : public QObject, public ViewerSource
{
    Q_OBJECT
public:
    explicit PicturesViewSource(PicturesView* view);

    void ShowNextPicture() override;
    void ShowPreviousPicture() override;
    void ShowFirstPicture() override;
    void ShowLastPicture() override;
    [[nodiscard]] std::optional<PictureRecord> CurrentPicture() const override;
    [[nodiscard]] Place CurrentPlace() const override;

private:
    PicturesView* view_;
};

} // namespace fotorake
