#pragma once

#include "ui/pictures/pictures_view.h"

namespace fotorake
{

class SearchForm;

// The Search view: the search form at its head and, below it, the result of the last picture search,
// shown like the Pictures view with its own mode, sort order and column widths (the "S_" settings) and
// its own context menu with "Show in browser".
class SearchView final : public PicturesView
{
    Q_OBJECT
public:
    explicit SearchView(FrameServices& services, QWidget* parent = nullptr);

    [[nodiscard]] SearchForm* Form() const { return form_; }
    void RefreshPictures() override;

private:
    SearchForm* form_;
};

} // namespace fotorake
